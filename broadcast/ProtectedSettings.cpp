/*
 * Seals and unseals single ini values, both ways with the one key file in the data folder.
 */
#include "broadcast/ProtectedSettings.h"

#include "outside/platform/IniFile.h"
#include "outside/platform/ProtectedData.h"
#include "outside/platform/TextCodec.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

std::string ProtectedKeyFile()
{
    return g_szDataFolder + "/settings.key";
}

std::string ReadProtectedIniString(const char* section, const char* key, size_t maxBytes)
{
    const std::string stored = ini::ReadString(theApp.m_szIniFile, section, key, "");
    const auto clear = protecteddata::Unseal(ProtectedKeyFile(), stored);
    // When Unseal yields nothing the result is empty, the same as for an empty stored text.
    return clear ? std::string(text::Utf8Prefix(*clear, maxBytes)) : std::string();
}

bool WriteProtectedIniString(const char* section, const char* key, const std::string& clear)
{
    const auto sealed = protecteddata::Seal(ProtectedKeyFile(), clear);
    // If sealing fails the ini is not touched, so the former value stays.
    return sealed && WriteIniString(section, key, *sealed);
}
