#pragma once

#include <QWidget>
#include <memory>

#include "import/FieldPages.h"
#include "import/ImportSheet.h"

namespace Ui {
class CFieldPage;
}

// One field page of the position wizard: the fields of the file's first record, the columns
// picked for the field and the merge strings around them.
class CFieldPage : public QWidget {
    Q_OBJECT
public:
    CFieldPage(const FieldPageText& text, bool firstPage, const SplitFields& firstRecord, QWidget* parent);
    ~CFieldPage() override;

    const FieldPageText& Text() const { return m_text; }
    bool IsFirstPage() const { return m_firstPage; }
    // The checks of Back, Next and Finish; a refusal is shown and its edit gets the focus.
    bool StoreSettings();
    const FieldMapping& Mapping() const { return m_mapping; }

Q_SIGNALS:
    void useDefaultSettings();

private:
    void OnAdd();
    void OnDelete();
    void Render();

    std::unique_ptr<Ui::CFieldPage> m_ui;
    const FieldPageText& m_text;
    bool m_firstPage;
    PositionPicker m_picker;
    FieldMapping m_mapping;
};
