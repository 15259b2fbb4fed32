/*
 * Connects the widgets of one field page to a PositionPicker, which holds the picked columns and
 * merge strings. Clicks and typing change the picker, and Render then copies its state back to the
 * edits and buttons, so the picker and not the widgets is the source. StoreSettings asks the
 * picker to check the state and put it in m_mapping, which the wizard reads later.
 */
#include "import/ui/CFieldPage.h"

#include <QListWidget>

#include "shell/ui/MessageBox.h"
#include "ui_CFieldPage.h"

CFieldPage::CFieldPage(const FieldPageText& text, bool firstPage, const SplitFields& firstRecord, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::CFieldPage>())
    , m_text(text)
    , m_firstPage(firstPage)
{
    m_ui->setupUi(this);
    m_ui->fieldGroupBox->setTitle(QString::fromUtf8(text.groupBox));
    m_ui->descriptionLabel->setText(
        QStringLiteral("You can specify, which records will be the %1 in the database after import.").arg(text.word));
    m_ui->useDefaultsButton->setVisible(firstPage);

    // Row 0 stands for no column, so row numbers are 1-based field numbers and OnAdd can pass the
    // row on as it is. A record a,,b gives rows 1: a, 2: [EMPTY] and 3: b.
    m_ui->recordListWidget->addItem(QStringLiteral("0: [NONE]"));
    for (int i = 0; i < firstRecord.Count(); ++i) {
        QString field = QString::fromUtf8(firstRecord.Field(i).data(), qsizetype(firstRecord.Field(i).size()));
        m_ui->recordListWidget->addItem(
            QStringLiteral("%1: %2").arg(i + 1).arg(field.isEmpty() ? QStringLiteral("[EMPTY]") : field));
    }
    m_ui->recordListWidget->setCurrentRow(m_ui->recordListWidget->count() > 1 ? 1 : 0);

    QLineEdit* merges[] = { m_ui->merge1LineEdit, m_ui->merge2LineEdit, m_ui->merge3LineEdit, m_ui->merge4LineEdit,
        m_ui->merge5LineEdit };
    // textEdited fires for typing and not for setText, so the writes in Render do not come back
    // here as edits.
    for (int i = 0; i < 5; ++i)
        connect(merges[i], &QLineEdit::textEdited, this,
            [this, i](const QString& typed) { m_picker.SetMerge(i, typed.toStdString()); });
    connect(m_ui->addButton, &QPushButton::clicked, this, &CFieldPage::OnAdd);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CFieldPage::OnDelete);
    connect(m_ui->recordListWidget, &QListWidget::itemDoubleClicked, this, &CFieldPage::OnAdd);
    connect(m_ui->useDefaultsButton, &QPushButton::clicked, this, &CFieldPage::useDefaultSettings);
    Render();
}

CFieldPage::~CFieldPage() = default;

void CFieldPage::OnAdd()
{
    m_picker.Add(m_ui->recordListWidget->currentRow());
    Render();
    m_ui->addButton->setDefault(false);
    m_ui->recordListWidget->setFocus();
}

void CFieldPage::OnDelete()
{
    m_picker.Delete();
    Render();
}

// Run after each change to the picker other than typing, because one add or delete can change
// which edits are enabled.
void CFieldPage::Render()
{
    QLineEdit* positions[]
        = { m_ui->position1LineEdit, m_ui->position2LineEdit, m_ui->position3LineEdit, m_ui->position4LineEdit };
    QLineEdit* merges[] = { m_ui->merge1LineEdit, m_ui->merge2LineEdit, m_ui->merge3LineEdit, m_ui->merge4LineEdit,
        m_ui->merge5LineEdit };
    for (int i = 0; i < 4; ++i) {
        positions[i]->setText(QString::fromStdString(m_picker.Position(i)));
        positions[i]->setEnabled(m_picker.PositionEnabled(i));
    }
    for (int i = 0; i < 5; ++i) {
        merges[i]->setText(QString::fromStdString(m_picker.Merge(i)));
        merges[i]->setEnabled(m_picker.MergeEnabled(i));
    }
    m_ui->deleteButton->setEnabled(m_picker.DeleteEnabled());
}

bool CFieldPage::StoreSettings()
{
    PositionPicker::Refusal refusal;
    bool stored = m_picker.Store(m_firstPage, m_text, &m_mapping, &refusal);
    // Done before the result is looked at, so the edits show the picker's state after a refusal
    // too.
    Render();
    if (stored)
        return true;
    MessageBox::Show(this, QString::fromUtf8(refusal.message.c_str()), QMessageBox::Warning);
    // The order has to match refusal.focus: 0 to 3 are the position edits, 4 to 8 the merge edits,
    // so 5 is the second merge edit.
    QLineEdit* edits[] = { m_ui->position1LineEdit, m_ui->position2LineEdit, m_ui->position3LineEdit,
        m_ui->position4LineEdit, m_ui->merge1LineEdit, m_ui->merge2LineEdit, m_ui->merge3LineEdit, m_ui->merge4LineEdit,
        m_ui->merge5LineEdit };
    edits[refusal.focus]->setFocus();
    return false;
}
