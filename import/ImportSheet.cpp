/*
 * Turns one line of an import file into one record of the target list. Each import routine starts
 * in Begin, which clears the shared buffer m_record and splits the line, then writes columns into
 * the buffer at the offsets the field table gives, and ends in CheckAndAdd, which checks the
 * number and hands over to Add. Field 0 of the table is treated as the fax number throughout. The
 * buffer, the split columns and the counters are reused from line to line, so a sheet can work on
 * only one line at a time.
 */
#include "import/ImportSheet.h"

#include <cstring>
#include <utility>

#include "import/ImportLineReader.h"
#include "import/ImportUi.h"
#include "lists/ListDbFailure.h"
#include "outside/platform/TextCodec.h"
#include "shell/FieldHelpers.h"

namespace {

constexpr const char* kInvalidNumberQuestion = "The fax number is not correct.\nWould you like to continue?";
constexpr const char* kAddFailed = "Cannot add item to the database.";
// Limits only what is logged of an over-long line; other rejected lines go to the log whole.
constexpr size_t kLoggedLineBytes = 9997;

// The characters a stored fax number keeps.
bool KeptInFaxNumber(char c)
{
    // strchr also finds the terminating NUL, so '\0' would count as kept; the loop in Add stops
    // before it gets that far.
    return (c >= '0' && c <= '9') || std::strchr("-(),*#!&", c) != nullptr;
}

int LeadingNumber(std::string_view text)
{
    // 64 bits leave room for one digit more than INT32_MAX before the test below cuts in:
    // "2147483648" gives 2147483647, "12 pages" gives 12, and text without a leading digit gives
    // 0.
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        if (n > INT32_MAX)
            return INT32_MAX;
    }
    return int(n);
}

const ImportField& FieldNamed(std::span<const ImportField> fields, const char* headerName)
{
    for (const ImportField& field : fields)
        if (std::strcmp(field.headerName, headerName) == 0)
            return field;
    // A name that the kind lacks falls back to the fax number field. ImportLogRecord therefore
    // writes the number after NAME and COMPANY, so that it replaces anything that landed there.
    return fields[0];
}

} // namespace

ImportSheet::ImportSheet(ImportListKind kind, DBHANDLE list, ImportUi& ui, std::string importLogPath)
    : m_kind(kind)
    , m_fields(ImportFieldsOf(kind))
    , m_list(list)
    , m_ui(ui)
    , m_logPath(std::move(importLogPath))
    , m_allowedFaxCharacters(FaxNumberCharacters(0))
{
    // Keeps pages[i] in step with m_fields[i], which ImportMappedRecord relies on.
    pages.resize(m_fields.size());
}

ImportSheet::~ImportSheet()
{
    if (m_log)
        std::fclose(m_log);
}

int ImportSheet::SplitRecord(std::string_view line, char delimiter)
{
    if (SplitImportLine(line, delimiter, split, &counters.truncatedFields))
        return 1;
    ++counters.emptyRecords;
    return 0;
}

bool ImportSheet::Begin(const ImportLine& line, char delimiter)
{
    // Without this a field that gets no column on this line would keep the previous contact's
    // value.
    m_record.fill('\0');
    split.Clear();
    if (line.Refused()) {
        LogRejected(line);
        // Refused lines have no counter of their own and are shown among the invalid fax numbers.
        ++counters.invalidFaxNumbers;
        return false;
    }
    return SplitRecord(line.text, delimiter) == 1;
}

// room is the limit of the calling import route, field.width the size of the slot in the record; a
// value has to pass both. Count fields are stored as a binary int32, the others as text.
void ImportSheet::SetField(const ImportField& field, std::string_view value, size_t room)
{
    char* at = m_record.data() + field.offset;
    value = text::Utf8Prefix(value, room);
    if (field.isCount) {
        int32_t count = LeadingNumber(value);
        std::memcpy(at, &count, sizeof count);
        return;
    }
    text::CopyToFixed(at, field.width, value);
}

std::string_view ImportSheet::FieldText(const ImportField& field) const
{
    return m_record.data() + field.offset;
}

// Joins merge texts and columns. With merge "(", ") ", "" and positions 2, 3, 0, the line
// Smith,555,1234 gives "(555) 1234". *filled is only ever set here, so the caller has to start it
// at false.
std::string ImportSheet::BuildMappedField(const ImportField& field, const FieldMapping& mapping, bool* filled)
{
    const size_t room = field.wizardRoom;
    std::string value(text::Utf8Prefix(mapping.merge[0], room));
    for (size_t k = 0; k < mapping.positions.size() && mapping.positions[k] != 0; ++k) {
        std::string_view column = split.Field(mapping.positions[k] - 1);
        // An empty column also loses the merge text that follows it, as the continue skips both.
        if (column.empty()) {
            ++counters.missingFields;
            continue;
        }
        *filled = true;
        std::string_view part = text::Utf8Prefix(column, room - value.size());
        if (part.size() < column.size())
            ++counters.truncatedFields;
        value += part;
        // The merge string is cut in a copy: the page's own setting stays for the next line.
        value += text::Utf8Prefix(mapping.merge[k + 1], room - value.size());
    }
    return value;
}

int ImportSheet::ImportMappedRecord(const ImportLine& line, char delimiter, int* abortFlag)
{
    if (!Begin(line, delimiter))
        return 1;
    const bool useDefault = pages[0].useDefault;
    bool anyFilled = false;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const ImportField& field = m_fields[i];
        // A copy, because the changes below must not reach the page's own setting, which the next
        // line needs.
        FieldMapping mapping = pages[i];
        if (useDefault) {
            mapping = FieldMapping {};
            mapping.positions[0] = field.defaultColumn;
        } else if (i != 0 && !mapping.stored) {
            // A page that was not stored yields an empty value: no columns and no leading text.
            // Page 0, the fax number, is used even when it was not stored.
            mapping.positions[0] = 0;
            mapping.merge[0].clear();
        }
        bool filled = false;
        std::string value = BuildMappedField(field, mapping, &filled);
        anyFilled = anyFilled || filled;
        SetField(field, value, field.wizardRoom);
    }
    // A line none of whose mapped columns held anything is passed over unchecked.
    if (!anyFilled)
        return 1;
    return CheckAndAdd(line, stopOnInvalid, abortFlag);
}

int ImportSheet::ImportHeaderRecord(const ImportLine& line, char delimiter, const ColumnMap& columns)
{
    if (!Begin(line, delimiter))
        return 1;
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (columns[i] >= 0 && columns[i] < SplitFields::kMaxFields)
            SetField(m_fields[i], split.Field(columns[i]), m_fields[i].headerRoom);
    // The null flag is allowed because CheckAndAdd writes to it only when askOnInvalid is true.
    return CheckAndAdd(line, false, nullptr);
}

int ImportSheet::ImportFaxNumberRecord(const ImportLine& line)
{
    if (!Begin(line, ','))
        return 1;
    // Only the first column counts, so anything after a comma on a later line is ignored.
    SetField(m_fields[0], split.Field(0), m_fields[0].headerRoom);
    StampRemovalTime();
    return CheckAndAdd(line, false, nullptr);
}

int ImportSheet::ImportLogRecord(const ImportLine& line, char delimiter)
{
    if (!Begin(line, delimiter))
        return 1;
    // name, company, the number as dialled, ...; the original number stands in field 14 when
    // the line has it, and only it is free of dialling prefixes and calling-card digits.
    constexpr int kOriginalNumber = 13;
    std::string_view number = split.Field(kOriginalNumber);
    if (number.empty())
        number = split.Field(2);
    SetField(FieldNamed(m_fields, "NAME"), split.Field(0), 31);
    SetField(FieldNamed(m_fields, "COMPANY"), split.Field(1), 31);
    SetField(m_fields[0], number, 63);
    StampRemovalTime();
    return CheckAndAdd(line, false, nullptr);
}

void ImportSheet::StampRemovalTime()
{
    // The cast below fits only the remove list's record layout. The stamp must follow Begin, which
    // clears the buffer.
    if (m_kind != ImportListKind::RemoveList)
        return;
    auto* record = reinterpret_cast<RemoveContactRecord*>(m_record.data());
    text::CopyToFixed(record->dateRemoved, sizeof record->dateRemoved, dateRemoved);
    text::CopyToFixed(record->timeRemoved, sizeof record->timeRemoved, timeRemoved);
}

int ImportSheet::CheckAndAdd(const ImportLine& line, bool askOnInvalid, int* abortFlag)
{
    const ImportField& faxField = m_fields[0];
    std::string number(FieldText(faxField));
    // A number must also hold a digit: blanks, "-" or "()" alone would be stored as an empty key.
    bool valid = IsFaxNumberOf(number.c_str(), m_allowedFaxCharacters)
        && number.find_first_of("0123456789") != std::string::npos;
    if (!valid && !askOnInvalid) {
        LogRejected(line);
        ++counters.invalidFaxNumbers;
        return 1;
    }
    if (!valid) {
        // Any answer but Yes stops the whole run, and the flag lets the statistics say that the
        // user ended it.
        if (m_ui.Ask(kInvalidNumberQuestion, false) != ImportAnswer::Yes) {
            *abortFlag = 1;
            return 0;
        }
        // The dialog works on m_record itself, so what the operator changes there is what Add
        // stores.
        bool edited = m_kind == ImportListKind::FaxList
            ? m_ui.EditImportedContact(*reinterpret_cast<ContactRecord*>(m_record.data()))
            : m_ui.EditImportedRemoveContact(*reinterpret_cast<RemoveContactRecord*>(m_record.data()));
        if (!edited) {
            m_ui.Message(m_kind == ImportListKind::FaxList ? "This record was not inserted into the phone book."
                                                           : "This record was not inserted into the datebase.",
                ImportIcon::Information);
            ++counters.invalidFaxNumbers;
            return 1;
        }
    }
    return Add();
}

int ImportSheet::Add()
{
    char* number = m_record.data() + m_fields[0].offset;
    char* out = number;
    // Compacts the number in place, which works because out never gets ahead of in: "(555) 123
    // 4567" becomes "(555)1234567".
    for (const char* in = number; *in; ++in)
        if (KeptInFaxNumber(*in))
            *out++ = *in;
    *out = '\0';

    int error = 0;
    if (m_kind == ImportListKind::FaxList)
        CL_AddItem(m_list, reinterpret_cast<const ContactRecord*>(m_record.data()), &error, 0);
    else
        Remove_AddItem(m_list, reinterpret_cast<const RemoveContactRecord*>(m_record.data()), &error);
    // A number already in the list is no failure: the run goes on and no counter changes.
    if (error == kListDbOk || error == kListDbAlreadyStored)
        return 1;
    m_ui.Message(std::string(kAddFailed) + "\n" + ListDbFailureReason(error), ImportIcon::Stop);
    return 0;
}

void ImportSheet::LogRejected(const ImportLine& line)
{
    // Opened at the first rejected line, so a run without any creates no log. If opening fails the
    // import still goes on, and the next rejected line tries again.
    if (!m_log)
        m_log = std::fopen(m_logPath.c_str(), "ab");
    if (!m_log)
        return;
    std::string_view raw = line.raw;
    if (line.tooLong)
        raw = raw.substr(0, kLoggedLineBytes);
    // Written by length and not as a C string, since a line may be refused for holding a NUL.
    std::fwrite(raw.data(), 1, raw.size(), m_log);
    if (line.tooLong)
        std::fputs(" [line too long]", m_log);
    std::fputc('\n', m_log);
}
