/*
 * Walks a contact table by record number, deletes one of two records that the database reports as
 * duplicates, and packs the table afterwards. RunPass switches on bulk mode and calls Walk; the
 * call structs let the same templates serve phone books and remove lists. Deleted records keep
 * their numbers until the pack, so Walk can go on by number, and a walk that stops early returns
 * without packing.
 */
#include "lists/DuplicatePass.h"

#include "lists/BulkMode.h"
#include "lists/ListProgress.h"
#include "lists/RecordFields.h"

namespace {

// The calls of the two kinds of contact table, so that one pass serves both.
struct PhoneBookCalls {
    using Record = ContactRecord;
    // CL_GetItem takes the record before its number, Remove_GetItem after it; Get hides the
    // difference from Walk.
    static int Get(DBHANDLE h, int recno, Record* r) { return CL_GetItem(h, r, recno); }
    static int Duplicate(DBHANDLE h, const Record* r, int recno) { return CL_VerifyIfDuplicated(h, r, recno); }
    static int Delete(DBHANDLE h, int recno) { return CL_DeleteItem(h, recno); }
    static int Pack(DBHANDLE h) { return CL_Pack(h); }
    static void Bulk(BulkMode* bulk, DBHANDLE h) { bulk->PhoneBook(h); }
};

struct RemoveListCalls {
    using Record = RemoveContactRecord;
    static int Get(DBHANDLE h, int recno, Record* r) { return Remove_GetItem(h, recno, r); }
    static int Duplicate(DBHANDLE h, const Record* r, int recno) { return Remove_VerifyIfDuplicated(h, r, recno); }
    static int Delete(DBHANDLE h, int recno) { return Database_DeleteItem(h, kKindRemoveList, recno); }
    static int Pack(DBHANDLE h) { return Database_Pack(h, kKindRemoveList); }
    static void Bulk(BulkMode* bulk, DBHANDLE h) { bulk->RemoveList(h); }
};

template <class Record> DuplicateShown Shown(const Record& record)
{
    return { FieldText(record.name), FieldText(record.company), FieldText(record.faxNumber) };
}

template <class Calls>
ListResult Walk(DBHANDLE table, int count, bool* letMeChoose, DuplicateChooser* chooser, ProgressSteps& progress)
{
    using Record = typename Calls::Record;
    for (int r = 1; r <= count; ++r) {
        Record current;
        int read = Calls::Get(table, r, &current);
        // A record deleted earlier in this walk still has its slot; it counts as a step, so the
        // progress reaches count.
        if (read == kListDbDeletedRecord) {
            progress.Advance();
            continue;
        }
        if (read != kListDbOk)
            return ListResult::ReadFailed;
        // The call gives the number of another matching record, or 0 when none is left. If it
        // answers 5 and then 9 for record 2 and nobody is asked, 5 is deleted, then 9, and the
        // next answer of 0 ends the loop.
        while (int d = Calls::Duplicate(table, &current, r)) {
            KeepRecord keep = KeepRecord::Upper;
            if (*letMeChoose && chooser) {
                Record other;
                if (Calls::Get(table, d, &other) != kListDbOk)
                    return ListResult::ReadFailed;
                DuplicateAnswer answer = chooser->Choose(Shown(current), Shown(other));
                // The answer just given still applies; with the flag cleared, later pairs keep the
                // current record without a prompt.
                if (answer.doNotPrompt)
                    *letMeChoose = false;
                keep = answer.keep;
            }
            if (keep == KeepRecord::Both)
                break;
            if (Calls::Delete(table, keep == KeepRecord::Upper ? d : r) != kListDbOk)
                return ListResult::DeleteFailed;
            // Record r itself is gone, so its search for duplicates ends here.
            if (keep == KeepRecord::Lower)
                break;
        }
        progress.Advance();
    }
    return ListResult::Done;
}

template <class Calls>
ListResult RunPass(DBHANDLE table, int count, bool* letMeChoose, DuplicateChooser* chooser, ProgressSteps& progress)
{
    // Bulk mode ends with the inner block, so the pack runs outside it.
    ListResult walked;
    {
        BulkMode bulk;
        Calls::Bulk(&bulk, table);
        walked = Walk<Calls>(table, count, letMeChoose, chooser, progress);
    }
    if (walked != ListResult::Done)
        return walked;
    return Calls::Pack(table) == kListDbOk ? ListResult::Done : ListResult::WriteFailed;
}

} // namespace

ListResult DuplicatePassOverPhoneBook(
    DBHANDLE phoneBook, int count, bool* letMeChoose, DuplicateChooser* chooser, ProgressSteps& progress)
{
    return RunPass<PhoneBookCalls>(phoneBook, count, letMeChoose, chooser, progress);
}

ListResult DuplicatePassOverRemoveList(
    DBHANDLE removeList, int count, bool* letMeChoose, DuplicateChooser* chooser, ProgressSteps& progress)
{
    return RunPass<RemoveListCalls>(removeList, count, letMeChoose, chooser, progress);
}
