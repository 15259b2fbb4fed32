/*
 * Keeps the property widgets and one selected object in step. Show copies the object into the
 * widgets and enables those that suit its type; after that a change in a connected widget runs
 * Apply, which copies the widgets back and then calls the owner's changed callback. The m_loading
 * flag separates the two directions. The object is borrowed, so the owner must call Show again
 * before that object is destroyed or moved in memory.
 */
#include "outside/coverpage/ui/CpEditorPanel.h"

#include "ui_CpPropertyPanel.h"

using coverpage::CpObjectType;

CpEditorPanel::CpEditorPanel(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::CpPropertyPanel>())
{
    m_ui->setupUi(this);
    // Each entry carries its code as item data, so entry 0 stands for code 1 and neither Show nor
    // Apply has to convert between index and code.
    for (int code = 1; code <= coverpage::kFieldCodeCount; ++code)
        m_ui->fieldCodeComboBox->addItem(coverpage::FieldName(code), code);
    const auto apply = [this] { Apply(); };
    connect(m_ui->fieldCodeComboBox, &QComboBox::currentIndexChanged, this, apply);
    connect(m_ui->textEdit, &QPlainTextEdit::textChanged, this, apply);
    connect(m_ui->fontComboBox, &QFontComboBox::currentFontChanged, this, apply);
    connect(m_ui->sizeSpinBox, &QSpinBox::valueChanged, this, apply);
    connect(m_ui->alignComboBox, &QComboBox::currentIndexChanged, this, apply);
    connect(m_ui->lineWidthSpinBox, &QSpinBox::valueChanged, this, apply);
    for (QCheckBox* box :
        { m_ui->boldCheckBox, m_ui->italicCheckBox, m_ui->underlineCheckBox, m_ui->multilineCheckBox })
        connect(box, &QCheckBox::toggled, this, apply);
    // m_delete is looked up at the click, so OnDelete may be called at any time after
    // construction. The panel itself removes nothing.
    connect(m_ui->deleteButton, &QPushButton::clicked, this, [this] {
        if (m_delete)
            m_delete();
    });
    Show(nullptr, {});
}

// Defined here because the header only forward-declares Ui::CpPropertyPanel, and unique_ptr needs
// the complete type to delete it.
CpEditorPanel::~CpEditorPanel() = default;

void CpEditorPanel::Show(coverpage::CpObject* object, std::function<void()> changed)
{
    m_object = object;
    m_changed = std::move(changed);
    // Setting a widget fires the same signals as an operator's edit. Without the flag,
    // setPlainText would run Apply while the font widgets still show the previous object, and
    // write that font into the new one.
    m_loading = true;
    const bool textual = object && object->IsTextual();
    const bool field = object && object->type == CpObjectType::Field;
    const bool lined = object && (object->type == CpObjectType::Line || object->type == CpObjectType::Box);
    m_ui->fieldCodeComboBox->setEnabled(field);
    for (QWidget* w :
        std::initializer_list<QWidget*> { m_ui->textEdit, m_ui->fontComboBox, m_ui->sizeSpinBox, m_ui->boldCheckBox,
            m_ui->italicCheckBox, m_ui->underlineCheckBox, m_ui->alignComboBox, m_ui->multilineCheckBox })
        w->setEnabled(textual);
    m_ui->lineWidthSpinBox->setEnabled(lined);
    m_ui->deleteButton->setEnabled(object != nullptr);
    if (object) {
        if (field)
            m_ui->fieldCodeComboBox->setCurrentIndex(m_ui->fieldCodeComboBox->findData(object->fieldCode));
        m_ui->textEdit->setPlainText(object->text);
        m_ui->fontComboBox->setCurrentFont(QFont(object->font.family));
        m_ui->sizeSpinBox->setValue(object->font.pointSize);
        m_ui->boldCheckBox->setChecked(object->font.bold);
        m_ui->italicCheckBox->setChecked(object->font.italic);
        m_ui->underlineCheckBox->setChecked(object->font.underline);
        // The combo box entries must stand in the order of CpAlign: 0 left, 1 center, 2 right.
        // Apply casts the index straight back.
        m_ui->alignComboBox->setCurrentIndex(int(object->align));
        m_ui->multilineCheckBox->setChecked(object->multiline);
        m_ui->lineWidthSpinBox->setValue(object->lineWidth);
    }
    m_loading = false;
}

// Any one edit rewrites all the properties that apply to the object's type, not just the one
// changed. This relies on Show having loaded them all first.
void CpEditorPanel::Apply()
{
    if (m_loading || !m_object)
        return;
    coverpage::CpObject& obj = *m_object;
    // The index is -1 when Show found no entry for the object's code; the stored code is then left
    // alone.
    if (obj.type == CpObjectType::Field && m_ui->fieldCodeComboBox->currentIndex() >= 0)
        obj.fieldCode = m_ui->fieldCodeComboBox->currentData().toInt();
    if (obj.IsTextual()) {
        obj.multiline = m_ui->multilineCheckBox->isChecked();
        QString text = m_ui->textEdit->toPlainText().left(coverpage::kMaxTextChars);
        // Only the stored text is flattened; the edit box keeps its line breaks. Ticking
        // multi-line again, before another Show, therefore brings them back.
        if (!obj.multiline)
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        obj.text = text;
        obj.font.family = m_ui->fontComboBox->currentFont().family();
        obj.font.pointSize = m_ui->sizeSpinBox->value();
        obj.font.bold = m_ui->boldCheckBox->isChecked();
        obj.font.italic = m_ui->italicCheckBox->isChecked();
        obj.font.underline = m_ui->underlineCheckBox->isChecked();
        obj.align = coverpage::CpAlign(m_ui->alignComboBox->currentIndex());
    }
    if (obj.type == CpObjectType::Line || obj.type == CpObjectType::Box)
        obj.lineWidth = m_ui->lineWidthSpinBox->value();
    if (m_changed)
        m_changed();
}
