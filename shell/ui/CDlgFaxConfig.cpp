/*
 * Edits the fax settings on a sheet of three tabbed pages. Each page fills its boxes from the
 * settings file when it is built, and the sheet then drives them through the shared page
 * interface: Validate() when a page is left, Validate() and Save() on OK, Cancel() on a dismissed
 * sheet. Nothing is stored before OK, but opening the sheet already stops a running e-mail timer.
 * Saving also reaches ports that are open at that moment and may restart the e-mail link.
 */
#include "shell/ui/CDlgFaxConfig.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <future>

#include "broadcast/ProtectedSettings.h"
#include "outside/faxline/Calyx.h"
#include "outside/mail/Pop3Client.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/EmailLink.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgFaxDialingPage.h"
#include "ui_CDlgFaxGeneralPage.h"
#include "ui_CDlgLongDistance.h"

namespace {

// The form names its speed buttons baudRadio500 to baudRadio513. The stored speed is that number
// less 499, so 500 is 1 and 513 is 14.
constexpr int kFirstBaudRadio = 500;
constexpr int kLastBaudRadio = 513;

std::string S(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// An empty text passes, so callers that need a value must test for it themselves.
bool OnlyOf(const QString& text, const char* allowed)
{
    for (QChar c : text)
        if (c.unicode() > 127 || !std::strchr(allowed, char(c.unicode())) || c.unicode() == 0)
            return false;
    return true;
}

// The focus moves after the message has been shown, so the operator is put back in the box that
// has to be corrected.
void Refuse(QWidget* page, QLineEdit* box, const char* text)
{
    MessageBox::Show(page, QString::fromUtf8(text), QMessageBox::Critical);
    box->setFocus();
}

// A number box: digits only and not empty; only its first eight characters are looked at.
bool CheckNumberBox(QWidget* page, QLineEdit* box)
{
    const QString text = box->text().left(8);
    if (text.isEmpty()) {
        Refuse(page, box, "You must specify a value!");
        return false;
    }
    if (!OnlyOf(text, "0123456789")) {
        Refuse(page, box, "Only digits allowed!");
        return false;
    }
    return true;
}

// Takes the same eight characters that CheckNumberBox() tested. The largest, 99999999, fits an
// int; text that is not a number would give 0.
int NumberOf(const QLineEdit* box)
{
    return box->text().left(8).toInt();
}

// The login test off this thread; the window keeps painting meanwhile.
bool TestLoginWithoutBlocking(const Pop3Account& account)
{
    // The account is copied into the task, so the worker does not touch the dialog's boxes. This
    // thread looks for the result every 20 milliseconds and handles pending events in between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::future<bool> result = std::async(std::launch::async, [account] { return Pop3TestLogin(account); });
    QEventLoop loop;
    // Leaving out user input keeps clicks and keys from reaching the dialog during the wait, so OK
    // or Cancel cannot run in the middle of a check. Qt holds such events back and delivers them
    // later.
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        loop.processEvents(QEventLoop::ExcludeUserInputEvents);
    // The cursor is restored before get(), which would rethrow an exception from the login test.
    QApplication::restoreOverrideCursor();
    return result.get();
}

// The table lock is held for the whole walk, so the slots cannot be changed meanwhile by code that
// takes the same lock. Empty slots are skipped. Selector 6 carries the speed and selector 2 the
// ECM value.
void ApplyToOpenPorts(int maxBaud, int ecm, const std::string& id)
{
    std::lock_guard lock(theApp.m_PortTableLock);
    for (TCCommPure* port : theApp.m_pPorts)
        if (port) {
            SetPortCapabilities(port, 6, maxBaud);
            SetPortCapabilities(port, 2, ecm);
            SetStationID(port, id.c_str());
        }
}

} // namespace

// ---- Broadcast Config ----------------------------------------------------------------------

CDlgFaxGeneralPage::CDlgFaxGeneralPage(CMainFrame* frame, QWidget* parent)
    : CFaxConfigPage(parent)
    , m_ui(std::make_unique<Ui::CDlgFaxGeneralPage>())
    , m_frame(frame)
{
    m_ui->setupUi(this);
    connect(m_ui->emailCheckBox, &QCheckBox::toggled, this, &CDlgFaxGeneralPage::EnableEmailFields);
    // textEdited comes only from typing, not from setText(), so filling the boxes in
    // LoadSettings() does not count as an edited account.
    for (QLineEdit* edit : { m_ui->userEdit, m_ui->passwordEdit, m_ui->serverEdit })
        connect(edit, &QLineEdit::textEdited, this, [this] { m_bAccountEdited = true; });
    connect(m_ui->restoreButton, &QPushButton::clicked, this, &CDlgFaxGeneralPage::RestoreDefaults);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Broadcast_Config.htm"); });
    LoadSettings();
}

CDlgFaxGeneralPage::~CDlgFaxGeneralPage() = default;

// Fills the page and brings out-of-range numbers back to usable ones. A running e-mail timer is
// stopped first, and m_bTimerStopped records that this page did it, so that Cancel() restarts only
// what was stopped here.
void CDlgFaxGeneralPage::LoadSettings()
{
    if (m_frame && m_frame->IsEmailTimerRunning()) {
        m_frame->StopEmailTimer();
        m_bTimerStopped = true;
    }
    int baud = ReadIniInt("Fax", "MaxBaud", 14);
    // A speed outside 1 to 14 becomes 14, so the name built below runs from baudRadio500 to
    // baudRadio513. The form must contain each of these, since the search result is used without a
    // null test.
    if (baud < 1 || baud > 14)
        baud = 14;
    findChild<QRadioButton*>(QStringLiteral("baudRadio%1").arg(baud + 499))->setChecked(true);
    int ecm = ReadIniInt("Fax", "Enable ECM Send", 2);
    // A missing entry means 2, ECM on, but a stored number other than 1 or 2 is read as 1, ECM
    // off.
    if (ecm < 1 || ecm > 2)
        ecm = 1;
    m_ui->ecmCheckBox->setChecked(ecm == 2);
    m_ui->idEdit->setText(QString::fromStdString(ReadIniString("Fax", "Identification String", "")));
    m_ui->humanVoiceCheckBox->setChecked(ReadIniInt("Broadcast", "Retry on human voice", 0) != 0);
    // These numbers are read as text, so the box shows just what is stored, even if it is not a
    // number; CheckNumberBox() judges it later.
    m_ui->retriesEdit->setText(QString::fromStdString(ReadIniString("Broadcast", "Number of retries", "3")));
    m_ui->retryIntervalEdit->setText(QString::fromStdString(ReadIniString("Broadcast", "Send interval", "3")));
    m_ui->delayEdit->setText(QString::fromStdString(ReadIniString("Broadcast", "Time delay", "1")));
    const bool email = ReadIniInt("Broadcast", "Enable Email Broadcast", 0) != 0;
    m_ui->emailCheckBox->setChecked(email);
    // With e-mail broadcast off, the stored account is not read and the four boxes stay as the
    // form made them.
    if (email) {
        m_ui->userEdit->setText(QString::fromStdString(ReadIniString("Broadcast", "Username", "")));
        m_ui->passwordEdit->setText(QString::fromStdString(ReadProtectedIniString("Broadcast", "Password", 255)));
        m_ui->serverEdit->setText(QString::fromStdString(ReadIniString("Broadcast", "Mailserver", "")));
        m_ui->intervalEdit->setText(QString::fromStdString(ReadIniString("Broadcast", "Check Interval", "5")));
    }
    // Called directly because setChecked() emits no toggled signal when the state does not change,
    // as when e-mail is off and the box was already clear.
    EnableEmailFields();
    // The box has the opposite sense of the setting: a stored 1 means the dial tone is tested and
    // leaves the box unchecked.
    m_ui->noDialtoneTestCheckBox->setChecked(ReadIniInt("Methods_Settings", "Check_Dialtone", 1) == 0);
    m_ui->testModemCheckBox->setChecked(ReadIniInt("Methods_Settings", "Test_Modem", 1) != 0);
    m_ui->closePortCheckBox->setChecked(ReadIniInt("Methods_Settings", "Close_Port_When_No_Dialtone", 0) != 0);
}

void CDlgFaxGeneralPage::EnableEmailFields()
{
    const bool on = m_ui->emailCheckBox->isChecked();
    for (QLineEdit* edit : { m_ui->userEdit, m_ui->passwordEdit, m_ui->serverEdit, m_ui->intervalEdit })
        edit->setEnabled(on);
}

// The reverse of the selection in LoadSettings(): a checked baudRadio505 gives 6. Should no button
// be checked, the result is 14.
int CDlgFaxGeneralPage::CheckedBaud() const
{
    for (int id = kFirstBaudRadio; id <= kLastBaudRadio; ++id)
        if (findChild<QRadioButton*>(QStringLiteral("baudRadio%1").arg(id))->isChecked())
            return id - 499;
    return kLastBaudRadio - 499;
}

// Stops at the first box that fails, with a message and the focus on it. The cheap tests for empty
// boxes and digits come before the login test, which needs the mail server. With e-mail off its
// boxes are not looked at, but the three broadcast numbers still are.
bool CDlgFaxGeneralPage::CheckEmailSettings()
{
    if (m_ui->emailCheckBox->isChecked()) {
        for (QLineEdit* edit : { m_ui->userEdit, m_ui->passwordEdit, m_ui->serverEdit })
            if (edit->text().isEmpty()) {
                Refuse(this, edit, "You must fill this member!");
                return false;
            }
        if (!CheckNumberBox(this, m_ui->intervalEdit))
            return false;
        // The login is tried only if the user name, password or server was typed into, so changing
        // just the interval works without the network.
        if (m_bAccountEdited) {
            if (!TestLoginWithoutBlocking({ S(m_ui->userEdit), S(m_ui->passwordEdit), S(m_ui->serverEdit) })) {
                Refuse(this, m_ui->userEdit,
                    "Error logging into the POP3 server.\nPlease check the User Name, Password and Mail Server "
                    "information.");
                return false;
            }
            // Cleared only after a successful login: a failed account is tested again at the next
            // check, a good one not until it is edited once more.
            m_bAccountEdited = false;
        }
    }
    for (QLineEdit* edit : { m_ui->retriesEdit, m_ui->retryIntervalEdit, m_ui->delayEdit })
        if (!CheckNumberBox(this, edit))
            return false;
    return true;
}

// Expects boxes that have passed their checks, as NumberOf() reports no errors. The settings file
// is written first, then the same speed, ECM value and identification are given to the open ports.
void CDlgFaxGeneralPage::SaveSettings()
{
    const int baud = CheckedBaud();
    const int ecm = m_ui->ecmCheckBox->isChecked() ? 2 : 1;
    const std::string id = S(m_ui->idEdit);
    WriteIniInt("Fax", "MaxBaud", baud);
    WriteIniInt("Fax", "Enable ECM Send", ecm);
    WriteIniString("Fax", "Identification String", id);
    ApplyToOpenPorts(baud, ecm, id);
    WriteIniInt("Broadcast", "Retry on human voice", m_ui->humanVoiceCheckBox->isChecked() ? 1 : 0);
    WriteIniInt("Broadcast", "Number of retries", NumberOf(m_ui->retriesEdit));
    WriteIniInt("Broadcast", "Send interval", NumberOf(m_ui->retryIntervalEdit));
    WriteIniInt("Broadcast", "Time delay", NumberOf(m_ui->delayEdit));
    const bool email = m_ui->emailCheckBox->isChecked();
    WriteIniInt("Broadcast", "Enable Email Broadcast", email ? 1 : 0);
    // With e-mail off, these entries are not written, so an account stored earlier stays in the
    // settings file and shows again once e-mail is enabled there.
    if (email) {
        WriteIniString("Broadcast", "Username", S(m_ui->userEdit));
        // A password that cannot be stored is reported, but the remaining settings are still
        // written and the link is still started.
        if (!WriteProtectedIniString("Broadcast", "Password", S(m_ui->passwordEdit)))
            MessageBox::Show(this, QStringLiteral("The password could not be stored."), QMessageBox::Critical);
        WriteIniString("Broadcast", "Mailserver", S(m_ui->serverEdit));
        WriteIniInt("Broadcast", "Check interval", NumberOf(m_ui->intervalEdit));
        // Starts the link from the account just stored, so this has to follow the writes above.
        if (m_frame)
            StartEmailLink(m_frame);
    }
    WriteIniString("Methods_Settings", "Check_Dialtone", m_ui->noDialtoneTestCheckBox->isChecked() ? "0" : "1");
    WriteIniString("Methods_Settings", "Test_Modem", m_ui->testModemCheckBox->isChecked() ? "1" : "0");
    WriteIniString("Methods_Settings", "Close_Port_When_No_Dialtone", m_ui->closePortCheckBox->isChecked() ? "1" : "0");
}

// Only the timer needs undoing, because the page stores nothing before it is saved. A timer that
// was not running when the page opened is left alone.
void CDlgFaxGeneralPage::Cancel()
{
    if (m_bTimerStopped && m_frame)
        m_frame->RestartEmailTimer();
}

// Changes only what the page shows; the settings file keeps its values until the sheet is
// accepted.
void CDlgFaxGeneralPage::RestoreDefaults()
{
    m_ui->baudRadio513->setChecked(true);
    m_ui->emailCheckBox->setChecked(false);
    for (QLineEdit* edit : { m_ui->userEdit, m_ui->passwordEdit, m_ui->serverEdit, m_ui->intervalEdit, m_ui->idEdit })
        edit->clear();
    // The toggled signal does not come if e-mail was already off, hence the direct call.
    EnableEmailFields();
    m_ui->delayEdit->setText(QStringLiteral("1"));
    m_ui->noDialtoneTestCheckBox->setChecked(false);
    m_ui->testModemCheckBox->setChecked(true);
    m_ui->ecmCheckBox->setChecked(true);
    m_ui->retriesEdit->setText(QStringLiteral("3"));
    m_ui->retryIntervalEdit->setText(QStringLiteral("3"));
    m_ui->humanVoiceCheckBox->setChecked(false);
    m_ui->closePortCheckBox->setChecked(true);
}

// ---- Dialing -------------------------------------------------------------------------------

CDlgFaxDialingPage::CDlgFaxDialingPage(QWidget* parent)
    : CFaxConfigPage(parent)
    , m_ui(std::make_unique<Ui::CDlgFaxDialingPage>())
{
    m_ui->setupUi(this);
    const auto text
        = [](const char* key, const char* def) { return QString::fromStdString(ReadIniString("Fax", key, def)); };
    m_ui->accessEdit->setText(text("Dialing_acces_nums", ""));
    m_ui->cardEdit->setText(QString::fromStdString(ReadProtectedIniString("Fax", "Dialing_card_number", 50)));
    m_ui->pinEdit->setText(QString::fromStdString(ReadProtectedIniString("Fax", "Dialing_pin_number", 50)));
    m_ui->waitBeforeEdit->setText(text("Dialing_wait_before", "0"));
    m_ui->cardAccessEdit->setText(text("Dialing_card_access_number", ""));
    m_ui->waitAfterEdit->setText(text("Dialing_wait_after", "0"));
    // Only a stored 1 counts as yes. Otherwise the box shows 0 and is disabled, and the stored
    // Dialing_in_menu value is not read.
    const bool menu = ReadIniInt("Fax", "Dialing_menu", 0) == 1;
    (menu ? m_ui->menuYesRadio : m_ui->menuNoRadio)->setChecked(true);
    m_ui->alwaysDialEdit->setText(menu ? text("Dialing_in_menu", "0") : QStringLiteral("0"));
    m_ui->alwaysDialEdit->setEnabled(menu);
    (ReadIniInt("Fax", "Dialing_Order", 0) == 1 ? m_ui->orderFaxRadio : m_ui->orderCardRadio)->setChecked(true);
    // Both loops use signals that come from the operator alone, textEdited and clicked, so values
    // set by code do not mark the page as changed.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, [this] { m_bChanged = true; });
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        connect(radio, &QRadioButton::clicked, this, [this] { m_bChanged = true; });
    // Connected after the buttons have been set, so loading does not run the handler. One button
    // is enough: No toggles whether it is picked or Yes replaces it.
    connect(m_ui->menuNoRadio, &QRadioButton::toggled, this, &CDlgFaxDialingPage::OnMenuChoice);
    connect(m_ui->restoreButton, &QPushButton::clicked, this, &CDlgFaxDialingPage::RestoreDefaults);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Dialing.htm"); });
}

CDlgFaxDialingPage::~CDlgFaxDialingPage() = default;

// Choosing No overwrites the box with 0, so going back to Yes starts from 0 and not from the
// number typed before.
void CDlgFaxDialingPage::OnMenuChoice()
{
    const bool yes = m_ui->menuYesRadio->isChecked();
    if (!yes)
        m_ui->alwaysDialEdit->setText(QStringLiteral("0"));
    m_ui->alwaysDialEdit->setEnabled(yes);
}

// An untouched page passes without a test, so values already in the settings file cannot keep the
// operator from leaving it or closing the sheet.
bool CDlgFaxDialingPage::Validate()
{
    if (!m_bChanged)
        return true;
    const struct {
        QLineEdit* box;
        const char* allowed;
        const char* message;
    } rules[] = {
        { m_ui->pinEdit, "0123456789,#*",
            "Please enter only numbers, and '*', ',', '#' characters to the PIN edit box." },
        { m_ui->cardAccessEdit, "0123456789,#*",
            "Please enter only numbers, and '*', ',', '#' characters to the Access Number edit box." },
        { m_ui->waitBeforeEdit, "0123456789", "Please enter only positive integer value to the Wait edit box." },
        { m_ui->waitAfterEdit, "0123456789", "Please enter only positive integer value to the Wait edit box." },
        { m_ui->alwaysDialEdit, "0123456789", "Please enter only positive integer value to the Always Dial edit box." },
        { m_ui->accessEdit, "0123456789,#*-()",
            "Please enter only numbers, and '*', ',', '#', '-', '(', ')' characters to the Outside Line edit box." },
        { m_ui->cardEdit, "0123456789,#*-()",
            "Please enter only numbers, and '*', ',', '#', '-', '(', ')' characters to the Card Number edit box." },
    };
    // The rules run in table order and the first failure ends the test, so one message appears at
    // a time. An empty box passes, because OnlyOf() finds no character to object to.
    for (const auto& rule : rules)
        if (!OnlyOf(rule.box->text(), rule.allowed)) {
            Refuse(this, rule.box, rule.message);
            return false;
        }
    return true;
}

void CDlgFaxDialingPage::Save()
{
    WriteIniString("Fax", "Dialing_acces_nums", S(m_ui->accessEdit));
    bool stored = WriteProtectedIniString("Fax", "Dialing_card_number", S(m_ui->cardEdit));
    // The write stands to the left of && so that the PIN is written even if the card number
    // failed; stored ends true only if both succeeded.
    stored = WriteProtectedIniString("Fax", "Dialing_pin_number", S(m_ui->pinEdit)) && stored;
    if (!stored)
        MessageBox::Show(this, QStringLiteral("The calling card could not be stored."), QMessageBox::Critical);
    WriteIniString("Fax", "Dialing_wait_before", S(m_ui->waitBeforeEdit));
    WriteIniString("Fax", "Dialing_card_access_number", S(m_ui->cardAccessEdit));
    WriteIniString("Fax", "Dialing_wait_after", S(m_ui->waitAfterEdit));
    if (m_ui->menuYesRadio->isChecked()) {
        WriteIniString("Fax", "Dialing_menu", "1");
        WriteIniString("Fax", "Dialing_in_menu", S(m_ui->alwaysDialEdit));
    } else {
        // Dialing_in_menu is left as it was, so the settings file may keep a number while the menu
        // is off.
        WriteIniString("Fax", "Dialing_menu", "0");
    }
    WriteIniString("Fax", "Dialing_Order", m_ui->orderFaxRadio->isChecked() ? "1" : "0");
    // An edit outweighs a restore: restoring the defaults and then typing a PIN sets m_bChanged
    // again and stores 1. A restore with no later edit stores 0, and a page with neither leaves
    // the entry alone.
    if (m_bChanged)
        WriteIniString("Fax", "Dialing_Inicialized", "1");
    else if (m_bDefaultsRestored)
        WriteIniString("Fax", "Dialing_Inicialized", "0");
}

void CDlgFaxDialingPage::RestoreDefaults()
{
    for (QLineEdit* edit : { m_ui->accessEdit, m_ui->cardEdit, m_ui->pinEdit, m_ui->cardAccessEdit })
        edit->clear();
    m_ui->waitBeforeEdit->setText(QStringLiteral("0"));
    m_ui->waitAfterEdit->setText(QStringLiteral("0"));
    m_ui->menuNoRadio->setChecked(true);
    // Called directly because No may already have been checked, in which case no toggled signal
    // resets and disables the box.
    OnMenuChoice();
    m_ui->orderCardRadio->setChecked(true);
    // The restored values count as unchanged, so Validate() lets them through and Save() can tell
    // a restore from an edit.
    m_bChanged = false;
    m_bDefaultsRestored = true;
}

// ---- Long Distance -------------------------------------------------------------------------

CDlgLongDistance::CDlgLongDistance(QWidget* parent)
    : CFaxConfigPage(parent)
    , m_ui(std::make_unique<Ui::CDlgLongDistance>())
{
    m_ui->setupUi(this);
    m_ui->areaCodeCombo->lineEdit()->setMaxLength(5);
    // Keeps the combo box from adding typed text by itself on Enter; AddAreaCode() adds it after
    // checking digits and duplicates.
    m_ui->areaCodeCombo->setInsertPolicy(QComboBox::NoInsert);
    m_ui->areaCodeCombo->lineEdit()->installEventFilter(this);
    const int count = ReadIniInt("Long Distance Numbers", "Count", 0);
    // Empty entries are skipped and codes are cut to five characters. With a count of 3 and
    // AreaCode1 empty, two codes are listed, and Save() later writes them as AreaCode0 and
    // AreaCode1 with a count of 2.
    for (int i = 0; i < count; ++i) {
        const std::string code = ReadIniString("Long Distance Numbers", ("AreaCode" + std::to_string(i)).c_str(), "");
        if (!code.empty())
            m_ui->areaCodeCombo->addItem(QString::fromStdString(code.substr(0, 5)));
    }
    // A combo box selects the first item added to it, so the selection and the text are cleared to
    // start with an empty entry box.
    m_ui->areaCodeCombo->setCurrentIndex(-1);
    m_ui->areaCodeCombo->clearEditText();
    m_ui->numberLengthEdit->setText(
        QString::fromStdString(ReadIniString("Long Distance Numbers", "Number Length", "10")));
    m_ui->dialOneCheckBox->setChecked(ReadIniInt("Long Distance Numbers", "Dial 1", 1) != 0);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CDlgLongDistance::AddAreaCode);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &CDlgLongDistance::RemoveAreaCode);
    connect(m_ui->numberLengthEdit, &QLineEdit::textEdited, this, [this] { m_bChanged = true; });
    connect(m_ui->dialOneCheckBox, &QCheckBox::clicked, this, [this] { m_bChanged = true; });
    connect(m_ui->restoreButton, &QPushButton::clicked, this, &CDlgLongDistance::RestoreDefaults);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Long_Distance.htm"); });
}

CDlgLongDistance::~CDlgLongDistance() = default;

// The result says whether the key press was dealt with, not whether a code was added: a refused or
// duplicate code also gives true. Only an empty box gives false, which lets Enter go on to the
// dialog.
bool CDlgLongDistance::AddAreaCode()
{
    QComboBox* combo = m_ui->areaCodeCombo;
    const QString code = combo->currentText().left(5);
    if (code.isEmpty())
        return false;
    if (!OnlyOf(code, "0123456789")) {
        Refuse(this, combo->lineEdit(), "Invalid characters in the local area code edit box.");
        return true;
    }
    // Whole codes are compared, so 21 is still added when 212 is listed. A duplicate is dropped
    // without a message, and the box is cleared either way.
    if (combo->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        combo->addItem(code);
        m_bChanged = true;
    }
    combo->setCurrentIndex(-1);
    combo->clearEditText();
    return true;
}

// Removes the code that matches the text in the box exactly. It gives false when there is none, so
// that Delete keeps its editing use: with 212 listed, Delete on the text 21 still edits the text.
bool CDlgLongDistance::RemoveAreaCode()
{
    QComboBox* combo = m_ui->areaCodeCombo;
    const int index = combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (combo->currentText().isEmpty() || index < 0)
        return false;
    combo->removeItem(index);
    combo->setCurrentIndex(-1);
    combo->clearEditText();
    m_bChanged = true;
    return true;
}

// Sees the keys before the line edit does. Returning true swallows the key, so an Enter that adds
// a code does not also press the sheet's OK button.
bool CDlgLongDistance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->areaCodeCombo->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && AddAreaCode())
            return true;
        if (key == Qt::Key_Delete && RemoveAreaCode())
            return true;
    }
    return CFaxConfigPage::eventFilter(watched, event);
}

// Tests only the number length, since AddAreaCode() has already checked codes as they were added.
// 16 passes and 17 is refused; a page without changes is not tested.
bool CDlgLongDistance::Validate()
{
    if (!m_bChanged)
        return true;
    const QString text = m_ui->numberLengthEdit->text().left(2);
    if (text.isEmpty()) {
        Refuse(this, m_ui->numberLengthEdit, "The edit box is empty.");
        return false;
    }
    if (!OnlyOf(text, "0123456789") || text.toInt() > 16) {
        Refuse(this, m_ui->numberLengthEdit, "The edit box must contain positive integer value between 0 and 16.");
        return false;
    }
    return true;
}

void CDlgLongDistance::Save()
{
    WriteIniString("Long Distance Numbers", "Dial 1", m_ui->dialOneCheckBox->isChecked() ? "1" : "0");
    const int count = m_ui->areaCodeCombo->count();
    WriteIniInt("Long Distance Numbers", "Count", count);
    // The codes are numbered from 0 without gaps. After the list has shrunk, higher AreaCode
    // entries may remain in the file, but loading stops at Count and does not read them.
    for (int i = 0; i < count; ++i)
        WriteIniString("Long Distance Numbers", ("AreaCode" + std::to_string(i)).c_str(),
            m_ui->areaCodeCombo->itemText(i).toStdString());
    WriteIniString("Long Distance Numbers", "Number Length", S(m_ui->numberLengthEdit));
    WriteIniString("Long Distance Numbers", "Inicialized", count > 0 ? "1" : "0");
}

// The list is emptied on the page only; the stored codes go out of use when Save() writes a count
// of 0.
void CDlgLongDistance::RestoreDefaults()
{
    m_ui->areaCodeCombo->clear();
    m_ui->numberLengthEdit->setText(QStringLiteral("10"));
    m_ui->dialOneCheckBox->setChecked(true);
    m_bChanged = false;
}

// ---- the sheet -----------------------------------------------------------------------------

CDlgFaxConfig::CDlgFaxConfig(CMainFrame* frame, QWidget* parent, int firstPage)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Fax Configuration"));
    // addTab() gives the pages to the tab widget, a child of the sheet, so they are deleted along
    // with it.
    m_tabs->addTab(new CDlgFaxGeneralPage(frame), QStringLiteral("Broadcast Config"));
    m_tabs->addTab(new CDlgFaxDialingPage, QStringLiteral("Dialing"));
    m_tabs->addTab(new CDlgLongDistance, QStringLiteral("Long Distance"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgFaxConfig::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgFaxConfig::reject);
    // Set before currentChanged is connected, so choosing the first page does not trigger a test.
    // A page number outside 0 to 2 is moved to the nearest end.
    m_current = std::clamp(firstPage, 0, 2);
    m_tabs->setCurrentIndex(m_current);
    // Leaving a page runs its test; a page that fails keeps the sheet on it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The signal comes after the tab has changed, so m_current still names the page being left
        // while index is the new one.
        if (index == m_current)
            return;
        if (!Page(m_current)->Validate()) {
            // Signals are blocked while the old page is brought back, so the return does not run
            // this handler again.
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(m_current);
            return;
        }
        m_current = index;
    });
}

CFaxConfigPage* CDlgFaxConfig::Page(int index) const
{
    // The cast relies on each tab being a CFaxConfigPage; a tab of another type must not be added.
    return static_cast<CFaxConfigPage*>(m_tabs->widget(index));
}

// Works in two passes: the pages are all validated before the first is saved, so a refusal on the
// last page leaves the settings file untouched.
void CDlgFaxConfig::accept()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (!Page(i)->Validate()) {
            const QSignalBlocker block(m_tabs);
            // Shows the failing page and updates m_current by hand, because the blocked signal
            // cannot do so. Otherwise the next tab change would test the wrong page.
            m_tabs->setCurrentIndex(m_current = i);
            return;
        }
    for (int i = 0; i < m_tabs->count(); ++i)
        Page(i)->Save();
    QDialog::accept();
}

// Gives each page the chance to undo what opening it did, such as the stopped e-mail timer, before
// the sheet closes. Escape ends here too, as QDialog routes it to reject().
void CDlgFaxConfig::reject()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        Page(i)->Cancel();
    QDialog::reject();
}
