/*
 * Fills the text fields of a cover page template, either for the filler window or for one
 * recipient, and renders the recipient's page to an image. Both paths walk the template through
 * FillTextFields and differ in the callback that turns a field code into text. Sender fields come
 * from the settings, recipient fields from the recipient record, and the typed number and free
 * texts from buffers shared between threads. StoreConfirmedFields goes the other way, so what the
 * operator confirms there supplies the sender fields and free texts of the pages rendered later.
 */
#include "broadcast/CoverPageFill.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "broadcast/CBroadcast.h"
#include "broadcast/FaxFormat.h"
#include "shell/SettingsStore.h"

int g_bFillerModified = 0;
int g_bFillerConfirmed = 0;

namespace {

constexpr const char* kSection = "CoverPage";

// Guards g_toFax and g_freeText. It is not recursive, so code holding it must not call FreeText,
// FillerToFax or their setters.
std::mutex g_bufferMutex;
std::string g_toFax;
std::string g_freeText[2];

// The numbers are the field codes stored in the templates, running from 1 to 18 without a gap.
// Inserting a name in the middle would shift the later codes and put values into the wrong fields
// of existing templates.
enum FieldCode {
    kFromName = 1,
    kFromCompany,
    kFromPhone,
    kFromFax,
    kToName,
    kToCompany,
    kToPhone,
    kToFax,
    kDateTime,
    kFreeText1,
    kFreeText2,
    kToTitle,
    kToDepartment,
    kToAddress1,
    kToAddress2,
    kToCity,
    kToState,
    kToZip,
};

// The [CoverPage] key of a field code, or null for the fields that have none.
const char* IniKey(int code)
{
    switch (code) {
    case kFromName:
        return "From Name";
    case kFromCompany:
        return "From Company";
    case kFromPhone:
        return "From Phone";
    case kFromFax:
        return "From Fax";
    case kToName:
        return "To Name";
    case kToCompany:
        return "To Company";
    case kToPhone:
        return "To Phone";
    case kToTitle:
        return "To Title";
    case kToDepartment:
        return "To Department";
    case kToAddress1:
        return "To Address 1";
    case kToAddress2:
        return "To Address 2";
    case kToCity:
        return "To City";
    case kToState:
        return "To State";
    case kToZip:
        return "To Zip";
    default:
        return nullptr;
    }
}

// Cut to what a filler buffer holds, never inside a UTF-8 character.
std::string Cut(const std::string& text)
{
    // Starts at 4,095 bytes at most, leaving room for the terminator, then steps back while the
    // first byte dropped is a UTF-8 continuation byte. With a three-byte character at offsets
    // 4,094 to 4,096, n goes from 4,095 to 4,094 and the whole character is left out.
    size_t n = std::min(text.size(), size_t(kFillerBufferSize - 1));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

void CopyToRecord(ZelCpObjectRecord& rec, const std::string& text)
{
    // The copy includes the terminating zero, so at most 4,096 bytes are written into the record's
    // text.
    const std::string cut = Cut(text);
    std::memcpy(rec.pText, cut.c_str(), cut.size() + 1);
}

// Calls fill(code) for every text field with a code from 1 to 18 and stores what it gives.
template <typename Fill> void FillTextFields(ZelCpHandle handle, Fill fill)
{
    ZelCpObjectRecord rec;
    for (int more = ZelCpFirstObject(handle, &rec); more; more = ZelCpNextObject(handle, &rec)) {
        // Other object types and text with a code outside 1 to 18 keep what the template holds. A
        // field within the range is overwritten even when fill gives an empty string.
        if (rec.nType != kZelCpTypeText || rec.nFieldCode < 1 || rec.nFieldCode > 18)
            continue;
        CopyToRecord(rec, fill(rec.nFieldCode));
        ZelCpSetObject(handle, &rec);
    }
}

std::string SenderField(int code)
{
    // The code must be one for which IniKey has a key; both callers pass just the four sender
    // codes.
    return ReadIniString(kSection, IniKey(code), "");
}

// Sender fields are read from the settings again for each recipient, so a change made during a
// broadcast shows on the next page rendered.
std::string RecipientValue(const BroadcastRecipient& r, int code, std::time_t now)
{
    switch (code) {
    case kFromName:
    case kFromCompany:
    case kFromPhone:
    case kFromFax:
        return SenderField(code);
    case kToName:
        return r.szName;
    case kToCompany:
        return r.szCompany;
    case kToPhone:
        return r.szPhone;
    case kToFax:
        // Shows the original number, not szFaxNumber, which is the one dialled and may carry
        // access digits.
        return r.szOriginalNumber;
    case kDateTime:
        return CoverPageDateTime(now);
    case kFreeText1:
        return FreeText(1);
    case kFreeText2:
        return FreeText(2);
    case kToTitle:
        return r.szTitle;
    case kToDepartment:
        return r.szDepartment;
    case kToAddress1:
        return r.szAddress1;
    case kToAddress2:
        return r.szAddress2;
    case kToCity:
        return r.szCity;
    case kToState:
        return r.szState;
    case kToZip:
        return r.szZip;
    default:
        return {};
    }
}

// Each CR and each LF becomes its own blank, so a CR LF pair leaves two.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

void ClearCoverPageFields()
{
    std::lock_guard lock(g_bufferMutex);
    g_toFax.clear();
    g_freeText[0].clear();
    g_freeText[1].clear();
}

void SetFillerToFax(const std::string& number)
{
    std::lock_guard lock(g_bufferMutex);
    g_toFax = Cut(number);
}

std::string FillerToFax()
{
    std::lock_guard lock(g_bufferMutex);
    return g_toFax;
}

std::string FreeText(int which)
{
    std::lock_guard lock(g_bufferMutex);
    // Returns a copy made under the lock, so the caller's text stays intact when another thread
    // changes the buffer. A number other than 1 or 2 gives an empty string.
    return which == 1 || which == 2 ? g_freeText[which - 1] : std::string();
}

void SetFreeText(int which, const std::string& text)
{
    std::lock_guard lock(g_bufferMutex);
    if (which == 1 || which == 2)
        g_freeText[which - 1] = Cut(text);
}

std::string CoverPageDateTime(std::time_t when)
{
    // tm_mon counts from 0 and tm_year from 1900: month 2, day 5, year 124 at 14:07 gives
    // "3/05/2024   14:07".
    std::tm t {};
    localtime_r(&when, &t);
    char text[64];
    std::snprintf(
        text, sizeof text, "%d/%02d/%d   %d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min);
    return text;
}

void SetFillerShownFields(ZelCpHandle handle, std::time_t now)
{
    FillTextFields(handle, [now](int code) -> std::string {
        switch (code) {
        case kFromName:
        case kFromCompany:
        case kFromPhone:
        case kFromFax:
            return SenderField(code);
        case kToFax:
            return FillerToFax();
        case kDateTime:
            return CoverPageDateTime(now);
        case kFreeText1:
            return FreeText(1);
        case kFreeText2:
            return FreeText(2);
        // Recipient fields come out empty here, which also wipes any sample text the template had
        // in them.
        default:
            return {};
        }
    });
}

void StoreConfirmedFields(ZelCpHandle handle)
{
    ZelCpObjectRecord rec;
    for (int more = ZelCpFirstObject(handle, &rec); more; more = ZelCpNextObject(handle, &rec)) {
        if (rec.nType != kZelCpTypeText)
            continue;
        // The length search is bounded, so a text that fills its buffer without a terminator is
        // not read past the end.
        const std::string text(rec.pText, ::strnlen(rec.pText, kZelCpTextBufferSize - 1));
        // To Fax and the date have neither a key nor a buffer and are dropped. Free texts skip
        // OneLine and keep their line breaks, since they stay in memory. The index works out as 10
        // - 10 + 1 = 1 for the first and 11 - 10 + 1 = 2 for the second.
        if (const char* key = IniKey(rec.nFieldCode))
            WriteIniString(kSection, key, OneLine(text));
        else if (rec.nFieldCode == kFreeText1 || rec.nFieldCode == kFreeText2)
            SetFreeText(rec.nFieldCode - kFreeText1 + 1, text);
    }
}

int FillRecipientCoverPage(CBroadcast& b, int r, int faxFormat)
{
    ::unlink(b.m_szCoverTif.c_str());
    ::unlink(b.m_szCoverJpg.c_str());
    // Checked after the old files are deleted, so an invalid recipient also leaves no page behind.
    if (r < 0 || r >= b.m_nRecipients)
        return 0;
    ZelCpHandle handle = ZelCpLoad(b.m_szCoverTemplate.c_str());
    if (!handle)
        return 0;
    const BroadcastRecipient& recipient = b.m_pRecipients[r];
    // Taken once, so that several date fields on one page show the same minute.
    const std::time_t now = std::time(nullptr);
    FillTextFields(handle, [&](int code) { return RecipientValue(recipient, code, now); });
    int written = 0;
    switch (faxFormat) {
    case kFaxFormatStandard:
        written = ZelCpSaveImage(handle, b.m_szCoverTif.c_str(), 0, 0);
        break;
    case kFaxFormatFine:
        written = ZelCpSaveImage(handle, b.m_szCoverTif.c_str(), 1, 0);
        break;
    case kFaxFormatColour:
        written = ZelCpSaveImage(handle, b.m_szCoverJpg.c_str(), 3, 3);
        break;
    // An unknown format writes nothing and returns 0, but still reaches ZelCpFree below, as every
    // path after a successful load must.
    default:
        break;
    }
    ZelCpFree(handle);
    return written;
}
