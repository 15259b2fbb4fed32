/*
 * Lists the COM ports with their lines and open modes, and opens the selected free ones with the
 * chosen modem model. The constructor fills the lists first and then applies the stored settings;
 * m_model, kept current by LoadModelStrings, carries the model choice on to OpenSelectedPorts and
 * OpenPort. Slow modem calls go through OffGuiThread, which keeps handling events, so the port
 * table lock is held only for short steps between them. The table itself lives in theApp, and a
 * port counts as open there only once OpenPort has put it in a slot.
 */
#include "ports/ui/CDlgSetupComPorts.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/PortProbe.h"
#include "outside/faxline/SerialDevices.h"
#include "outside/faxline/modem/ModelFiles.h"
#include "outside/platform/IniFile.h"
#include "ports/PortIdCode.h"
#include "ports/ui/CDlgSetupComPortsStatus.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgWarning.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/SettingsNotSaved.h"
#include "ui_CDlgSetupComPorts.h"

using namespace std::chrono_literals;

namespace {

// These status and mode texts are also the state: the methods below compare the cell text with
// them to decide what a row allows, so a changed wording must be changed here and not in a cell.
const char kFree[] = "FREE";
const char kOpened[] = "OPENED";
const char kAuto[] = "AUTO";
const char kManual[] = "MANUAL";
const char kNoPermission[] = "NO PERMISSION";
// The line value for the simulated line, kept as item data in both the list and the device box so
// that the two can be matched.
const char kSimulated[] = "sim";
constexpr int kStatusColumn = 1;
constexpr int kModeColumn = 2;
constexpr int kDeviceColumn = 3;
// The reset and setup strings are cut to this length both when read from a model file and when
// written back.
constexpr size_t kModelStringLength = 63;

// Modem calls take seconds: they run on a worker while this thread keeps the windows alive.
template <typename Call> auto OffGuiThread(Call call) -> decltype(call())
{
    // The call runs on its own thread, so it must not touch widgets, and it should own what it
    // uses; the callers capture names and models by value for that reason.
    auto result = std::async(std::launch::async, std::move(call));
    // Paints, timers and queued slots still run during the wait, while clicks and keys are held
    // back until later. Code after a call to this must therefore expect that shared state, such as
    // the port table, has changed.
    while (result.wait_for(10ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // An exception thrown by the call comes out here, on the calling thread.
    return result.get();
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it on every way out, and copying is forbidden because a copy would restore a second time.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The model files of this program and of this user.
ModelFolders ShellModelFolders()
{
    return { g_szDataFolder, g_szProgramFolder };
}

// Stands between one modem call and the next on a port. It blocks the thread it is called on,
// which is the worker when it is used inside an OffGuiThread call.
void Pause50ms()
{
    std::this_thread::sleep_for(50ms);
}

// Shows the warning bound to a [Methods_Settings] key while the key is on.
void Warn(QWidget* parent, const char* key, const QString& text)
{
    // A missing key counts as 1, so a warning is shown until its key is set to 0.
    if (ReadIniInt("Methods_Settings", key, 1) == 0)
        return;
    CDlgWarning warning("Methods_Settings", key, theApp.m_szIniFile, QString(), parent);
    warning.SetMessageText(text);
    warning.exec();
}

} // namespace

namespace comports {

// Reads Fax1, Fax2 and so on from each file until an entry or its Long Name is missing, so a gap
// in the numbering hides the entries after it. c is the number within the file, while d runs on
// over both files and becomes the item data.
ModelList LoadModemModels()
{
    ModelList list;
    const char* files[] = { "calyx1.ini", "calyx2.ini" };
    int file = 0;
    int c = 1;
    int d = 1;
    for (;;) {
        const std::string path = ModelFilePath(files[file], ShellModelFolders());
        const auto section = ini::ReadValue(path, "Faxes", "Fax" + std::to_string(c));
        const auto longName = section ? ini::ReadValue(path, section->substr(0, 255), "Long Name") : std::nullopt;
        if (longName) {
            list.models.push_back({ QString::fromStdString(*longName), d });
            ++c;
            ++d;
            continue;
        }
        if (file == 1)
            break;
        // The boundary takes up a number of its own. With three models in the first file they get
        // 1 to 3, the boundary is 4, and the second file starts at 5, so that 5 - 4 gives its Fax1
        // again.
        list.boundary = d;
        file = 1;
        c = 1;
        ++d;
    }
    return list;
}

// Turns the number given by LoadModemModels back into a file and a section. With a boundary of 4,
// item 3 is Fax3 of calyx1.ini and item 6 is Fax2 of calyx2.ini. The section stays empty when the
// file has no such entry.
ModelChoice ResolveModel(int itemData, int boundary)
{
    ModelChoice choice { "calyx1.ini", {} };
    int v = itemData;
    if (v > boundary) {
        choice.file = "calyx2.ini";
        v -= boundary;
    }
    choice.section
        = ini::ReadString(ModelFilePath(choice.file, ShellModelFolders()), "Faxes", "Fax" + std::to_string(v), "")
              .substr(0, 255);
    return choice;
}

// Translates each comma-separated token and joins the results in their given order. Blank tokens
// are dropped, and an unlisted one such as 3 becomes Class 3.
QString ClassListText(const std::string& classList)
{
    QStringList texts;
    for (const QString& token : QString::fromStdString(classList).split(',')) {
        const QString t = token.trimmed();
        if (t.isEmpty())
            continue;
        // The order of the tests matters: the exact texts 1.0, 2.0, 2.1 and 80 come before the
        // prefix tests for 1, 2 and 8, which would otherwise take them. A token such as 2.0.1
        // matches no exact text and falls to FAX Class 2.
        if (t.startsWith('0'))
            texts << QStringLiteral("Data");
        else if (t == QLatin1String("1.0"))
            texts << QStringLiteral("FAX Class 1.0");
        else if (t.startsWith('1'))
            texts << QStringLiteral("FAX Class 1");
        else if (t == QLatin1String("2.0"))
            texts << QStringLiteral("FAX Class 2.0");
        else if (t == QLatin1String("2.1"))
            texts << QStringLiteral("FAX Class 2.1");
        else if (t.startsWith('2'))
            texts << QStringLiteral("FAX Class 2");
        else if (t == QLatin1String("80"))
            texts << QStringLiteral("Class 80");
        else if (t.startsWith('8'))
            texts << QStringLiteral("Class 8");
        else
            texts << QStringLiteral("Class ") + t;
    }
    // When no token is left, the text is returned as it came instead of an empty label.
    return texts.isEmpty() ? QString::fromStdString(classList) : texts.join(QStringLiteral(", "));
}

} // namespace comports

CDlgSetupComPorts::CDlgSetupComPorts(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgSetupComPorts>())
{
    m_ui->setupUi(this);
    // Opened from Fax > Open, the dialog opens the ports it is given.
    setWindowTitle(QStringLiteral("Open COM Ports"));
    m_ui->okButton->setText(QStringLiteral("&Open"));
    QHeaderView* header = m_ui->portsTreeWidget->header();
    header->resizeSection(0, 100);
    header->resizeSection(kStatusColumn, 145);
    header->resizeSection(kModeColumn, 74);
    header->resizeSection(kDeviceColumn, 320);

    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgSetupComPorts::accept);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgSetupComPorts::reject);
    connect(m_ui->autoOpenButton, &QPushButton::clicked, this, [this] { SetSelectedOpenMode(kAuto); });
    connect(m_ui->manualOpenButton, &QPushButton::clicked, this, [this] { SetSelectedOpenMode(kManual); });
    connect(m_ui->testModemButton, &QPushButton::clicked, this, &CDlgSetupComPorts::TestModem);
    connect(m_ui->portsTreeWidget, &QTreeWidget::itemSelectionChanged, this, &CDlgSetupComPorts::UpdateTestButton);
    connect(m_ui->portsTreeWidget, &QTreeWidget::itemSelectionChanged, this, &CDlgSetupComPorts::UpdateDeviceChoice);
    // activated is raised only by the operator's choice, so UpdateDeviceChoice can move the box to
    // the selected row's line without this being taken for a change.
    connect(m_ui->deviceComboBox, &QComboBox::activated, this, &CDlgSetupComPorts::ChooseDevice);
    connect(m_ui->modemComboBox, &QComboBox::currentIndexChanged, this, &CDlgSetupComPorts::LoadModelStrings);
    connect(m_ui->maxPortLineEdit, &QLineEdit::textEdited, this, &CDlgSetupComPorts::MaxPortEdited);
    connect(m_ui->maxPortLineEdit, &QLineEdit::editingFinished, this, &CDlgSetupComPorts::MaxPortFinished);
    connect(m_ui->helpButton, &QToolButton::clicked, this,
        [] { theApp.ShowHelpTopic("Setup_and_Open_a_Fax_Modem_COM_Port.htm"); });

    // The order counts: FillPortList ends by looking up the selected row's line in the device box,
    // and LoadSettings selects a model by its place in the filled model box.
    FillDeviceChoices();
    FillPortList();
    FillModelList();
    LoadSettings();
}

CDlgSetupComPorts::~CDlgSetupComPorts() = default;

// Rebuilds the rows from nothing, which deletes the old items; a row pointer taken before the call
// must not be used after it.
void CDlgSetupComPorts::FillPortList(const QHash<QString, QString>& keptModes)
{
    QTreeWidget* list = m_ui->portsTreeWidget;
    list->clear();
    for (int n = 1; n <= theApp.m_nMaxComPorts; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const PortMapping mapping = MapPortName(name);
        QString status = QString::fromLatin1(kOpened);
        QString device = mapping.kind == PortKind::Simulated ? QStringLiteral("simulated")
                                                             : QString::fromStdString(mapping.device);
        // Only a port that is not open here is probed. One that has an ID keeps the OPENED status
        // set above and is listed without a probe.
        if (GetPortID(name.c_str()) == 0) {
            // A port another program holds, or one that is not there, is not offered; one this
            // user may not open says what to do about it.
            const PortProbe probe = ProbePort(name);
            if (probe == PortProbe::NoPermission) {
                status = QString::fromLatin1(kNoPermission);
                device = QString::fromStdString(NoPermissionText(mapping.device));
            } else if (probe == PortProbe::Available) {
                status = QString::fromLatin1(kFree);
            } else {
                continue;
            }
        }
        const QString portName = QString::fromStdString(name);
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, portName);
        row->setText(kStatusColumn, status);
        // A mode chosen in the dialog but not saved yet wins over the stored one.
        row->setText(kModeColumn,
            keptModes.value(portName, QString::fromLatin1(theApp.IsAutoPort(name.c_str()) == 1 ? kAuto : kManual)));
        row->setText(kDeviceColumn, device);
        // The plain line is kept beside the visible text, because that text may be a permission
        // hint or the word simulated and could not be matched with the device box.
        row->setData(kDeviceColumn, Qt::UserRole,
            mapping.kind == PortKind::Simulated ? QString::fromLatin1(kSimulated)
                                                : QString::fromStdString(mapping.device));
    }
    const bool rows = list->topLevelItemCount() > 0;
    for (QPushButton* button : { m_ui->okButton, m_ui->autoOpenButton, m_ui->manualOpenButton })
        button->setEnabled(rows);
    if (rows) {
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
    }
    // Called directly so that the button and the device box are right for an empty list too, where
    // no row gets selected.
    UpdateTestButton();
    UpdateDeviceChoice();
}

void CDlgSetupComPorts::FillDeviceChoices()
{
    const QSignalBlocker block(m_ui->deviceComboBox);
    m_ui->deviceComboBox->clear();
    m_ui->deviceComboBox->addItem(QStringLiteral("simulated line"), QString::fromLatin1(kSimulated));
    for (const std::string& device : FindSerialDevices())
        m_ui->deviceComboBox->addItem(QString::fromStdString(device), QString::fromStdString(device));
}

// Makes the device box follow the selection. It is usable for exactly one row that is not open, so
// a row without permission can still be led to another line.
void CDlgSetupComPorts::UpdateDeviceChoice()
{
    const auto rows = m_ui->portsTreeWidget->selectedItems();
    // An open port keeps its line until it is closed.
    const bool choosable = rows.size() == 1 && rows.front()->text(kStatusColumn) != QLatin1String(kOpened);
    m_ui->deviceComboBox->setEnabled(choosable);
    if (!choosable)
        return;
    const QString device = rows.front()->data(kDeviceColumn, Qt::UserRole).toString();
    const QSignalBlocker block(m_ui->deviceComboBox);
    int index = m_ui->deviceComboBox->findData(device);
    if (index < 0) { // a device named in the settings that is not there now
        m_ui->deviceComboBox->addItem(device, device);
        index = m_ui->deviceComboBox->count() - 1;
    }
    m_ui->deviceComboBox->setCurrentIndex(index);
}

// Stores the new line for the selected port, then rebuilds both the device box and the rows, and
// selects the same port again by name.
void CDlgSetupComPorts::ChooseDevice(int index)
{
    const auto rows = m_ui->portsTreeWidget->selectedItems();
    if (rows.size() != 1)
        return;
    // Copied now, because FillPortList deletes the row it comes from.
    const QString name = rows.front()->text(0);
    const QString device = m_ui->deviceComboBox->itemData(index).toString();
    // Picking the line the port already has changes nothing, so the settings are not written and
    // the list is not rebuilt.
    if (device == rows.front()->data(kDeviceColumn, Qt::UserRole).toString())
        return;
    SetPortDevice(name.toStdString(), device.toStdString());
    // The other rows may change too (a found device no longer has a number of its own); the
    // open modes chosen so far stay.
    QHash<QString, QString> modes;
    QTreeWidget* list = m_ui->portsTreeWidget;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        modes.insert(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(kModeColumn));
    FillDeviceChoices();
    FillPortList(modes);
    list->clearSelection();
    const auto chosen = list->findItems(name, Qt::MatchExactly, 0);
    // The port may have left the list, when its new line is neither available nor refused for lack
    // of permission. Then no row stays selected.
    if (!chosen.isEmpty()) {
        list->setCurrentItem(chosen.front());
        chosen.front()->setSelected(true);
    }
}

void CDlgSetupComPorts::FillModelList()
{
    const comports::ModelList models = comports::LoadModemModels();
    m_boundary = models.boundary;
    // The first entry added becomes current by itself, which would run LoadModelStrings before the
    // stored choice is applied.
    const QSignalBlocker block(m_ui->modemComboBox);
    for (const comports::ModemModel& model : models.models)
        m_ui->modemComboBox->addItem(model.longName, model.itemData);
}

void CDlgSetupComPorts::LoadSettings()
{
    {
        // Blocked so that the strings are loaded once, by the direct call below, whether or not
        // the index really changes.
        const QSignalBlocker block(m_ui->modemComboBox);
        m_ui->modemComboBox->setCurrentIndex(ReadIniInt("Fax", "Selected", 0));
    }
    LoadModelStrings();
    m_ui->createHeaderCheckBox->setChecked(ReadIniInt("Fax", "Header", 1) != 0);
    m_ui->pulseDialCheckBox->setChecked(ReadIniInt("Fax", "Pulse", 0) != 0);
    m_ui->enableLogCheckBox->setChecked(ReadIniInt("Fax", "Enable Log File", 0) != 0);
    QRadioButton* modes[]
        = { m_ui->speakerOffRadioButton, m_ui->speakerUntilConnectedRadioButton, m_ui->speakerOnRadioButton };
    QRadioButton* volumes[]
        = { m_ui->volumeLowRadioButton, m_ui->volumeMediumRadioButton, m_ui->volumeHighRadioButton };
    const int mode = ReadIniInt("Fax", "Speaker Mode", 0);
    const int volume = ReadIniInt("Fax", "Speaker Volume", 0);
    // The stored number is used as an array index, so one outside 0 to 2 is passed over and the
    // buttons stay as they were.
    if (mode >= 0 && mode <= 2)
        modes[mode]->setChecked(true);
    if (volume >= 0 && volume <= 2)
        volumes[volume]->setChecked(true);
    m_ui->maxPortLineEdit->setText(QString::number(theApp.m_nMaxComPorts));
}

// Runs at each change of model and sets m_model, which opening the ports relies on. Edits made to
// the two strings for the previous model are replaced.
void CDlgSetupComPorts::LoadModelStrings()
{
    const QVariant data = m_ui->modemComboBox->currentData();
    // With no current entry the number is 0, which asks for Fax0; LoadModemModels counts from 1
    // and gives no model that number.
    m_model = comports::ResolveModel(data.isValid() ? data.toInt() : 0, m_boundary);
    const std::string path = ModelFilePath(m_model.file, ShellModelFolders());
    auto read = [&](const char* key) {
        if (m_model.section.empty())
            return QString();
        return QString::fromStdString(ini::ReadString(path, m_model.section, key, "").substr(0, kModelStringLength));
    };
    m_ui->resetStringLineEdit->setText(read("Reset String"));
    m_ui->setupStringLineEdit->setText(read("Setup String"));
}

void CDlgSetupComPorts::SetSelectedOpenMode(const QString& mode)
{
    // Changes only the cell text; SaveOpenModes stores it when the dialog ends, by Open as well as
    // by Close.
    for (QTreeWidgetItem* row : m_ui->portsTreeWidget->selectedItems())
        row->setText(kModeColumn, mode);
}

void CDlgSetupComPorts::UpdateTestButton()
{
    const auto rows = m_ui->portsTreeWidget->selectedItems();
    // A test needs the port for itself, so the button is on only for a single row with the FREE
    // status.
    m_ui->testModemButton->setEnabled(rows.size() == 1 && rows.front()->text(kStatusColumn) == QLatin1String(kFree));
}

// Tests the modem and then listens for a dial tone, both in one worker call, and shows the outcome
// once the dialog is enabled again.
void CDlgSetupComPorts::TestModem()
{
    const auto rows = m_ui->portsTreeWidget->selectedItems();
    if (rows.isEmpty())
        return;
    const std::string name = rows.front()->text(0).toStdString();
    const WaitCursor wait;
    setEnabled(false);
    struct Outcome {
        int test;
        PortTestInfo info;
        int dialTone;
    };
    const Outcome outcome = OffGuiThread([name] {
        Outcome o {};
        o.test = FaxModemTest(name.c_str(), &o.info);
        Pause50ms();
        // Without a modem the dial tone is not looked for; the 0 then stands for none detected.
        o.dialTone = o.test == 0 ? DetectDialTone(name.c_str()) : 0;
        return o;
    });
    // Controls that were disabled on their own, such as the device box, stay so when the dialog is
    // enabled again.
    setEnabled(true);
    if (outcome.test != 0) {
        m_ui->classTypeLabel->setText(QStringLiteral("No modem on %1").arg(QString::fromStdString(name)));
        m_ui->manufacturerLabel->clear();
        m_ui->modelLabel->clear();
        m_ui->dialToneLabel->setText(QStringLiteral("No Dialtone Detected"));
        return;
    }
    m_ui->classTypeLabel->setText(comports::ClassListText(outcome.info.classList));
    m_ui->manufacturerLabel->setText(QString::fromUtf8(outcome.info.manufacturer));
    m_ui->modelLabel->setText(QString::fromUtf8(outcome.info.model));
    if (outcome.dialTone == 1)
        m_ui->dialToneLabel->setText(QStringLiteral("Dialtone Detected"));
    else if (outcome.dialTone == 0)
        m_ui->dialToneLabel->setText(QStringLiteral("No Dialtone Detected"));
}

int CDlgSetupComPorts::SpeakerMode() const
{
    // The numbers match the array indexes in LoadSettings: 0 off, 1 until connected, 2 on. With no
    // button set the result is 0.
    return m_ui->speakerOnRadioButton->isChecked() ? 2 : m_ui->speakerUntilConnectedRadioButton->isChecked() ? 1 : 0;
}

int CDlgSetupComPorts::SpeakerVolume() const
{
    return m_ui->volumeHighRadioButton->isChecked() ? 2 : m_ui->volumeMediumRadioButton->isChecked() ? 1 : 0;
}

void CDlgSetupComPorts::accept()
{
    // Comes before the dialog ends because opening reads the selection, the strings and the
    // options from its widgets.
    OpenSelectedPorts();
    SaveOpenModes();
    QDialog::accept();
}

void CDlgSetupComPorts::reject()
{
    // Close keeps the open modes and drops the modem settings.
    SaveOpenModes();
    QDialog::reject();
}

void CDlgSetupComPorts::SaveOpenModes()
{
    QTreeWidget* list = m_ui->portsTreeWidget;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        // Everything except the text MANUAL is stored as automatic.
        theApp.SetAutoPort(row->text(0).toStdString().c_str(), row->text(kModeColumn) != QLatin1String(kManual));
    }
}

// Stores the options and the model strings first, then goes through the selected free rows one by
// one. A port that fails does not stop the ones after it.
void CDlgSetupComPorts::OpenSelectedPorts()
{
    bool saved = WriteIniInt("Fax", "Enable Log File", m_ui->enableLogCheckBox->isChecked() ? 1 : 0);
    // The &= operator does not short-circuit, so every later setting is still written after one
    // has failed, and a single message covers them all.
    saved &= WriteIniString("Fax", "FaxName", m_model.section);
    saved &= WriteIniString("Fax", "IniFile", m_model.file);
    saved &= WriteIniInt("Fax", "Selected", m_ui->modemComboBox->currentIndex());
    saved &= WriteIniInt("Fax", "Pulse", m_ui->pulseDialCheckBox->isChecked() ? 1 : 0);
    saved &= WriteIniInt("Fax", "Header", m_ui->createHeaderCheckBox->isChecked() ? 1 : 0);
    saved &= WriteIniInt("Fax", "Speaker Mode", SpeakerMode());
    saved &= WriteIniInt("Fax", "Speaker Volume", SpeakerVolume());
    if (!saved)
        ShowSettingsNotSaved(this); // the ports still open, with the settings the file holds
    QTreeWidget* list = m_ui->portsTreeWidget;
    // The edited strings go to the user's model file, under the section of the chosen model.
    // Without a section there is no place for them, and an empty path means that they are not
    // stored.
    if (list->topLevelItemCount() > 0 && !m_model.section.empty()) {
        const std::string path = UserModelFilePath(m_model.file, ShellModelFolders());
        if (!path.empty()) {
            ini::WriteString(path, m_model.section, "Reset String",
                m_ui->resetStringLineEdit->text().toStdString().substr(0, kModelStringLength));
            ini::WriteString(path, m_model.section, "Setup String",
                m_ui->setupStringLineEdit->text().toStdString().substr(0, kModelStringLength));
        }
    }

    const WaitCursor wait;
    CDlgSetupComPortsStatus status(this);
    status.show();
    const bool checkDialTone = ReadIniInt("Methods_Settings", "Check_Dialtone", 1) != 0;
    // The count is read anew for each row, since OpenPort raises it; the loop ends once the table
    // is full.
    for (int i = 0; i < list->topLevelItemCount() && theApp.m_nOpenPorts < kPortTableSize; ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        if (!row->isSelected() || row->text(kStatusColumn) != QLatin1String(kFree))
            continue;
        const std::string name = row->text(0).toStdString();
        // 3 tells OpenPort that no dial-tone check has been made, so it must look for the modem
        // itself.
        int r = 3;
        if (checkDialTone) {
            status.SetStatusText(QStringLiteral("Quillon Sendwell is checking for a dialtone..."));
            r = OffGuiThread([name] {
                const int tone = DetectDialTone(name.c_str());
                Pause50ms();
                return tone;
            });
            // Both results warn, but they part in OpenPort: -1, no modem, ends the attempt there,
            // while 0, no dial tone, still goes on to connect. The status window is hidden while
            // the warning is up.
            if (r == -1 || r == 0) {
                status.hide();
                Warn(this, "Check_Dialtone",
                    QString::fromLatin1(
                        r == -1 ? "No Dialtone Detected. No modem on: " : "No dialtone or no carrier detected on: ")
                        + QString::fromStdString(name));
                status.show();
            }
        }
        OpenPort(name, status, r);
    }
}

// One chosen port, after the dial-tone check gave r (3 when the check is off).
bool CDlgSetupComPorts::OpenPort(const std::string& name, CDlgSetupComPortsStatus& status, int r)
{
    status.SetStatusText(QStringLiteral("Quillon Sendwell is opening your fax modem..."));
    {
        // An early look for a free slot, so that a full table costs no modem calls. The lock is
        // released before those calls, as they handle events while waiting; the slot is therefore
        // not reserved and is searched for again below.
        std::lock_guard lock(theApp.m_PortTableLock);
        if (std::find(std::begin(theApp.m_pPorts), std::end(theApp.m_pPorts), nullptr) == std::end(theApp.m_pPorts))
            return false;
    }
    // The dial-tone check would already have shown a missing modem as -1. When it is off, this
    // test takes its place.
    if (r == 3) {
        if (OffGuiThread([name] {
                PortTestInfo info {};
                return FaxModemTest(name.c_str(), &info);
            })
            != 0) {
            theApp.ReportPortStatus(-1, name + ": Unable to open port.");
            status.hide();
            Warn(this, "Test_Modem", QStringLiteral("There is no modem on: %1.").arg(QString::fromStdString(name)));
            status.show();
            return false;
        }
        Pause50ms();
    } else if (r == -1) {
        theApp.ReportPortStatus(-1, name + ": Unable to open port.");
        return false;
    }
    // A copy for the worker, so that it does not read m_model while this thread goes on handling
    // events.
    const comports::ModelChoice model = m_model;
    TCCommPure* port = OffGuiThread(
        [name, model] { return ConnectPortExt(name.c_str(), model.section.c_str(), model.file.c_str()); });
    int slot = -1;
    if (port) {
        std::lock_guard lock(theApp.m_PortTableLock);
        // Takes the first free slot and fills in all its entries together with the open count
        // under one lock, so that others who take the lock see them agree. The slot < 0 condition
        // ends the search after the first hit.
        for (int s = 0; s < kPortTableSize && slot < 0; ++s) {
            if (!theApp.m_pPorts[s]) {
                slot = s;
                theApp.m_pPorts[s] = port;
                theApp.m_nPortCodes[s] = PortIdCodeOfName(name);
                theApp.m_bAutoOpened[s] = false;
                ++theApp.m_nOpenPorts;
            }
        }
        // The table filled up while the port was being connected. Nothing else holds the port yet,
        // so it is closed here and reported below like a failed open.
        if (slot < 0)
            CalyxClosePort(port);
    }
    if (slot < 0) {
        theApp.ReportPortStatus(-1, name + ": Unable to open port.");
        return false;
    }
    theApp.ReportPortStatus(slot, "Port opened.");
    // The options come from the widgets, not from the settings file, so they apply to this port
    // even when saving them failed.
    CalyxEnablePortLog(port, m_ui->enableLogCheckBox->isChecked() ? 1 : 0);
    SetModemCommands(port, m_ui->resetStringLineEdit->text().toStdString().c_str(), nullptr, nullptr, nullptr);
    SetSpeaker(port, SpeakerMode(), SpeakerVolume());
    SetDialMode(port, m_ui->pulseDialCheckBox->isChecked() ? 1 : 0);
    theApp.ApplyPortCapabilities(slot, 1);
    return true;
}

void CDlgSetupComPorts::MaxPortEdited(const QString& text)
{
    const QString head = text.left(8);
    for (const QChar c : head) {
        // isDigit also accepts digits of other scripts, so the second test limits the entry to
        // ASCII 0 to 9.
        if (!c.isDigit() || c.unicode() > 127) {
            MessageBox::Show(this, QStringLiteral("Only digits allowed!"), QMessageBox::Warning);
            m_ui->maxPortLineEdit->clear();
            return;
        }
    }
}

void CDlgSetupComPorts::MaxPortFinished()
{
    const QString text = m_ui->maxPortLineEdit->text();
    // An empty field, as MaxPortEdited leaves it after a wrong key, keeps the former maximum.
    if (text.isEmpty())
        return;
    // The rows already shown stay; the new maximum counts from the next FillPortList, after a
    // change of line or when the dialog is opened again.
    theApp.m_nMaxComPorts = text.toInt();
    if (!WriteIniInt("Fax", "Maximum Number Of COM Ports", theApp.m_nMaxComPorts))
        ShowSettingsNotSaved(this);
}

void CBroadcastApp::OnOpenComPort()
{
    // The result is not needed: accept and reject have done their saving and opening by the time
    // exec returns.
    CDlgSetupComPorts dialog(QApplication::activeWindow());
    dialog.exec();
}
