#include "shell/SettingsStore.h"

#include "outside/platform/IniFile.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"

namespace {
constexpr size_t kPathBuffer = 260;
}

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
    ini::WriteInt(ProfileFilePath(), section, key, value);
}

int ReadIniInt(const char* section, const char* key, int def)
{
    return ini::ReadInt(theApp.m_szIniFile, section, key, def);
}

void WriteIniInt(const char* section, const char* key, int value)
{
    ini::WriteInt(theApp.m_szIniFile, section, key, value);
}

std::string ReadIniString(const char* section, const char* key, const char* def)
{
    std::string value = ini::ReadString(theApp.m_szIniFile, section, key, def ? def : "");
    return std::string(text::Utf8Prefix(value, kPathBuffer - 1));
}

size_t ReadIniStringBuf(const char* section, const char* key, const char* def, char* buffer, size_t size)
{
    return text::CopyToFixed(buffer, size, ini::ReadString(theApp.m_szIniFile, section, key, def ? def : ""));
}

bool WriteIniString(const char* section, const char* key, const std::string& text)
{
    return ini::WriteString(theApp.m_szIniFile, section, key, text);
}
