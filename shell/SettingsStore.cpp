/*
 * Reads and writes settings in two files: the program ini named by the application object and a
 * profile in the data folder. Both paths are looked up at each call, so a changed path takes
 * effect at once. Writes to the program ini pass through Written, which keeps the failure reason
 * that LastSettingsWriteFailure later turns into text.
 */
#include "shell/SettingsStore.h"

#include <cerrno>
#include <cstring>

#include "outside/platform/IniFile.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"

namespace {
constexpr size_t kPathBuffer = 260;

// The reason of this thread's last failed write.
thread_local int t_writeError = 0;

bool Written(bool ok)
{
    // EINVAL stands in when a write failed without setting errno, so the message never gives
    // "Success" as the reason for it.
    if (!ok)
        t_writeError = errno ? errno : EINVAL;
    return ok;
}
} // namespace

std::string ProfileFilePath()
{
    return g_szDataFolder + "/profile.ini";
}

int ReadProfileInt(const char* section, const char* key, int def)
{
    return ini::ReadInt(ProfileFilePath(), section, key, def);
}

void WriteProfileInt(const char* section, const char* key, int value)
{
    // The result is not passed on or recorded, so LastSettingsWriteFailure tells nothing about the
    // profile.
    ini::WriteInt(ProfileFilePath(), section, key, value);
}

int ReadIniInt(const char* section, const char* key, int def)
{
    return ini::ReadInt(theApp.m_szIniFile, section, key, def);
}

bool WriteIniInt(const char* section, const char* key, int value)
{
    return Written(ini::WriteInt(theApp.m_szIniFile, section, key, value));
}

std::string ReadIniString(const char* section, const char* key, const char* def)
{
    // A null default is read as an empty text, since a std::string cannot be built from null.
    std::string value = ini::ReadString(theApp.m_szIniFile, section, key, def ? def : "");
    return std::string(text::Utf8Prefix(value, kPathBuffer - 1));
}

size_t ReadIniStringBuf(const char* section, const char* key, const char* def, char* buffer, size_t size)
{
    return text::CopyToFixed(buffer, size, ini::ReadString(theApp.m_szIniFile, section, key, def ? def : ""));
}

bool WriteIniString(const char* section, const char* key, const std::string& text)
{
    return Written(ini::WriteString(theApp.m_szIniFile, section, key, text));
}

std::string LastSettingsWriteFailure()
{
    // A later successful write does not clear the reason, so this is meaningful only right after a
    // write returned false.
    return theApp.m_szIniFile + ": " + std::strerror(t_writeError);
}
