/*
 * Turns a broadcast's settings into the text of config.dat and reads them back. Writing builds the
 * whole text in memory and hands it to ReplaceFileContents in one piece. Reading takes one
 * snapshot of the file, fills a BroadcastConfig key by key and returns it only if the values pass
 * the checks at the end. The key names are spelled out on both sides, so a change to one has to be
 * made in the other.
 */
#include "broadcast/BroadcastConfig.h"

#include <cstdlib>

#include "broadcast/CBroadcast.h"
#include "broadcast/FileIo.h"
#include "outside/platform/IniFile.h"

namespace {

void AddKey(std::string& text, const char* key, const std::string& value)
{
    text += key;
    text += '=';
    text += value;
    text += "\r\n";
}

// A whole decimal number, optionally negative, and nothing else.
std::optional<long long> ParseWholeNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Refuses text without digits, such as "-", and text with something after the number, such as
    // "12x".
    if (end == text.c_str() || *end != '\0')
        return std::nullopt;
    return v;
}

} // namespace

std::string ConfigFilePath(const std::string& folder)
{
    return folder + "/config.dat";
}

std::string FormatBroadcastConfig(const CBroadcast& b)
{
    std::string text = "[Config]\r\n";
    AddKey(text, "SendTime", std::to_string(static_cast<long long>(b.m_tStart)));
    AddKey(text, "StopTime", std::to_string(static_cast<long long>(b.m_tEnd)));
    AddKey(text, "GroupNames", b.m_strListNames);
    AddKey(text, "PageNumber", std::to_string(b.m_nDocPages));
    AddKey(text, "ImageType", std::to_string(b.m_nImageType));
    AddKey(text, "CoverPage", std::to_string(b.m_nCoverPages));
    // The template keys are written only where they apply, and the reader falls back to 0 and an
    // empty name. One cover page without a template writes DinCoverp=0 and no CoverFile.
    if (b.m_nCoverPages == 1) {
        AddKey(text, "DinCoverp", std::to_string(b.m_bCoverTemplate));
        if (b.m_bCoverTemplate == 1)
            AddKey(text, "CoverFile", b.m_szCoverTemplate);
    }
    AddKey(text, "Compression", std::to_string(b.m_FaxParam.compression));
    AddKey(text, "Color Fax", b.m_bColour ? "1" : "0");
    AddKey(text, "Fax DPI", std::to_string(b.m_nFaxFormat));
    return text;
}

bool WriteBroadcastConfig(const CBroadcast& b)
{
    return ReplaceFileContents(ConfigFilePath(b.m_strFolder), FormatBroadcastConfig(b));
}

std::optional<BroadcastConfig> ReadBroadcastConfig(const std::string& folder)
{
    const std::string path = ConfigFilePath(folder);
    const ini::Snapshot file(path);
    const auto sendTime = file.value("Config", "SendTime");
    // A missing file and a missing key both end here, so SendTime is the one key a file must have.
    if (!sendTime)
        return std::nullopt;
    BroadcastConfig c;
    const auto start = ParseWholeNumber(*sendTime);
    if (!start)
        return std::nullopt;
    c.sendTime = *start;
    // An absent StopTime leaves the default of -1, but one that is present and not a number
    // rejects the whole file.
    if (const auto stop = file.value("Config", "StopTime")) {
        const auto v = ParseWholeNumber(*stop);
        if (!v)
            return std::nullopt;
        c.stopTime = *v;
    }
    // A longer value is cut to its first 259 characters, not refused.
    c.groupNames = file.readString("Config", "GroupNames", "").substr(0, 259);
    c.pageNumber = file.readInt("Config", "PageNumber", 0);
    c.imageType = file.readInt("Config", "ImageType", 16);
    c.coverPage = file.readInt("Config", "CoverPage", 0);
    c.dinCoverp = file.readInt("Config", "DinCoverp", 0);
    c.coverFile = file.readString("Config", "CoverFile", "").substr(0, 259);
    c.compression = file.readInt("Config", "Compression", 1);
    c.colourFax = file.readInt("Config", "Color Fax", 0);
    c.faxDpi = file.readInt("Config", "Fax DPI", 1);
    // The defaults above pass these checks, so a file holding only a valid SendTime is accepted.
    const bool knownImageType = c.imageType == 16 || c.imageType == 19 || c.imageType == 20 || c.imageType == 22;
    const bool knownCompression = c.compression == 1 || c.compression == 2 || c.compression == 4;
    const bool knownFormat = c.faxDpi >= 1 && c.faxDpi <= 3;
    if (!knownImageType || !knownCompression || !knownFormat || c.pageNumber < 0)
        return std::nullopt;
    return c;
}
