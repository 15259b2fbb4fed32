#pragma once

#include <array>
#include <span>
#include <string>

#include "import/ImportFields.h"

struct FieldMapping;

// One page of the field-position wizard, in page order (the place of a page is also its
// field's default column).
struct FieldPageText {
    const char* caption;
    const char* groupBox;
    const char* word; // in "You can specify, which records will be the %s in the database after import."
    const char* headerName; // the field the page fills (ImportFieldsOf)
    const char* mergeCharacters; // null: any text
    const char* mergeMessage;
};

std::span<const FieldPageText> FieldPagesOf(ImportListKind kind);
// The index in ImportFieldsOf of the field a page fills.
size_t FieldIndexOfPage(ImportListKind kind, size_t page);

// The state of one page's four position edits and five merge-string edits, as Add, Delete
// and the operator's typing leave it.
class PositionPicker {
public:
    static constexpr int kNone = 0; // the "0: [NONE]" entry

    PositionPicker();

    // entry: the chosen list entry (kNone or a 1-based column), -1 when none is chosen.
    void Add(int entry);
    void Delete();
    void SetMerge(int index, const std::string& text) { m_merge[size_t(index)] = text; }

    const std::string& Position(int index) const { return m_position[size_t(index)]; }
    const std::string& Merge(int index) const { return m_merge[size_t(index)]; }
    bool PositionEnabled(int index) const { return m_positionEnabled[size_t(index)]; }
    bool MergeEnabled(int index) const { return m_mergeEnabled[size_t(index)]; }
    bool DeleteEnabled() const { return m_deleteEnabled; }

    // The checks of Back, Next and Finish. On success the page's mapping is filled (the first
    // page sets no stored flag and never takes an empty Field1 as "none"); otherwise the
    // message to show and the edit that gets the focus (0-3 a position, 4-8 a merge string).
    struct Refusal {
        std::string message;
        int focus = 0;
    };
    bool Store(bool firstPage, const FieldPageText& page, FieldMapping* mapping, Refusal* refusal);

private:
    std::array<std::string, 4> m_position;
    std::array<std::string, 5> m_merge;
    std::array<bool, 4> m_positionEnabled { true, false, false, false };
    std::array<bool, 5> m_mergeEnabled { true, false, false, false, false };
    bool m_deleteEnabled = false;
};
