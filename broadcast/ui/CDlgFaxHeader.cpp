/*
 * Edits the fax header settings kept in the "Fax Header" section. The constructor turns the three
 * stored templates into segments for the editors, and accept turns them back and stores them with
 * the height. The shortcuts act on whichever editor has the focus and treat an automated text as
 * one tag. The font has its own path: chooseFont stores it as soon as the font dialog is accepted,
 * so cancelling this dialog does not undo it.
 */
#include "broadcast/ui/CDlgFaxHeader.h"

#include <QApplication>
#include <QFontDialog>
#include <QShortcut>

#include "broadcast/FaxHeader.h"
#include "broadcast/ui/CDlgHeaderTexts.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/SettingsNotSaved.h"
#include "ui_CDlgFaxHeader.h"

namespace {

constexpr const char* kSection = "Fax Header";
// The keys, the defaults and the editor arrays in the constructor and accept share one order:
// left, center, right. A change to one must be made in all, or a template ends up in another
// position.
constexpr const char* kPartKeys[3] = {"Left Position", "Center Position", "Right Position"};
constexpr const char* kPartDefaults[3] = {"From: %s To: %f", "Page %c of %p", "On: %t, %D"};

void Warn(QWidget* parent, const char* caption, const char* text)
{
    MessageBox::Show(parent, QString::fromUtf8(text), QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton,
                     QString::fromUtf8(caption));
}

} // namespace

CDlgFaxHeader::CDlgFaxHeader(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CDlgFaxHeader>())
{
    m_ui->setupUi(this);
    HeaderTemplateEdit* parts[3] = {m_ui->leftTemplateEdit, m_ui->centerTemplateEdit, m_ui->rightTemplateEdit};
    for (int i = 0; i < 3; ++i)
        parts[i]->setSegments(HeaderTemplateToSegments(ReadIniString(kSection, kPartKeys[i], kPartDefaults[i])));
    int height = ReadIniInt(kSection, "Height", 25);
    // A stored height outside 11 to 254 is replaced by 25: 10 and 255 both become 25, while 11 and
    // 254 are kept. These are the limits accept enforces.
    m_ui->heightSpinBox->setValue(height <= 10 || height > 254 ? 25 : height);

    auto* insert = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_I), this);
    auto* remove = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this);
    connect(insert, &QShortcut::activated, this, &CDlgFaxHeader::insertHeaderText);
    connect(remove, &QShortcut::activated, this, &CDlgFaxHeader::deleteHeaderText);
    connect(m_ui->fontButton, &QPushButton::clicked, this, &CDlgFaxHeader::chooseFont);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgFaxHeader::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgFaxHeader::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Custom_Fax_Header.htm"); });
}

CDlgFaxHeader::~CDlgFaxHeader() = default;

// Null when the focus is elsewhere, such as in the height box; the two shortcuts then do nothing.
HeaderTemplateEdit* CDlgFaxHeader::focusedPart() const
{
    QWidget* focus = QApplication::focusWidget();
    for (HeaderTemplateEdit* part : {m_ui->leftTemplateEdit, m_ui->centerTemplateEdit, m_ui->rightTemplateEdit})
        if (focus == part)
            return part;
    return nullptr;
}

void CDlgFaxHeader::insertHeaderText()
{
    HeaderTemplateEdit* part = focusedPart();
    if (!part)
        return;
    if (part->textCursor().hasSelection())
        return Warn(this, "Insert Header Text", "Please do not select any text for insertion!");
    // A tag inserted within another would split it, so the caret has to be outside any automated
    // text.
    if (part->isProtected(part->textCursor().position()))
        return Warn(this, "Insert Header Text", "Please position the caret outside an automated header text!");
    CDlgHeaderTexts picker(this);
    // The code is negative when the picker was accepted with no row chosen, and nothing is
    // inserted then. The beep is for a valid choice that the editor turned down.
    if (picker.exec() == QDialog::Accepted && picker.chosenCode() >= 0 && !part->insertTag(picker.chosenCode()))
        QApplication::beep();
    part->setFocus();
}

void CDlgFaxHeader::deleteHeaderText()
{
    HeaderTemplateEdit* part = focusedPart();
    if (!part)
        return;
    if (part->textCursor().hasSelection())
        return Warn(this, "Delete Header Text", "Please do not select any text for deletion!");
    part->deleteTagAtCaret();
}

void CDlgFaxHeader::chooseFont()
{
    QFont stored(QString::fromStdString(ReadIniString(kSection, "Font Face Name", "Arial")));
    // QFont accepts only point sizes above zero, so a stored 0 or negative size becomes 1.
    stored.setPointSize(std::max(1, ReadIniInt(kSection, "Font Size", 10)));
    // A weight of 0 stands for normal, which is also what a missing key gives. Other values are
    // held to 1000 at most, so 1200 becomes 1000.
    const int weight = std::clamp(ReadIniInt(kSection, "Weight", 0), 0, 1000);
    stored.setWeight(weight == 0 ? QFont::Normal : QFont::Weight(weight));
    stored.setItalic(ReadIniInt(kSection, "Italic", 0) != 0);
    stored.setUnderline(ReadIniInt(kSection, "Underline", 0) != 0);
    stored.setStrikeOut(ReadIniInt(kSection, "Strike Out", 0) != 0);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, stored, this);
    if (!ok)
        return;
    bool saved = WriteIniString(kSection, "Font Face Name", chosen.family().toStdString());
    // Unlike &&, &= still runs the right-hand side after a failure, so every key is tried and one
    // failure is enough for the message.
    saved &= WriteIniInt(kSection, "Font Size", chosen.pointSize());
    saved &= WriteIniInt(kSection, "Weight", chosen.weight());
    saved &= WriteIniInt(kSection, "Italic", chosen.italic() ? 1 : 0);
    saved &= WriteIniInt(kSection, "Underline", chosen.underline() ? 1 : 0);
    saved &= WriteIniInt(kSection, "Strike Out", chosen.strikeOut() ? 1 : 0);
    if (!saved)
        ShowSettingsNotSaved(this);
}

void CDlgFaxHeader::accept()
{
    const int height = m_ui->heightSpinBox->value();
    // Checked before anything is written, so a refused height leaves the stored templates
    // unchanged as well.
    if (height < 11 || height > 254) {
        Warn(this, "Set Header Height", "Please specify a value between 11 and 254!");
        m_ui->heightSpinBox->setFocus();
        return;
    }
    HeaderTemplateEdit* parts[3] = {m_ui->leftTemplateEdit, m_ui->centerTemplateEdit, m_ui->rightTemplateEdit};
    bool saved = true;
    for (int i = 0; i < 3; ++i)
        saved &= WriteIniString(kSection, kPartKeys[i], HeaderSegmentsToTemplate(parts[i]->segments()));
    saved &= WriteIniInt(kSection, "Height", height);
    if (!saved) {
        ShowSettingsNotSaved(this); // the dialog stays open: the operator may try again or cancel
        return;
    }
    QDialog::accept();
}
