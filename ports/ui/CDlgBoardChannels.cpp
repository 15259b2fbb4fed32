/*
 * Builds one dialog from a board's table row, fills it with the stored settings and the channel
 * list, and on Open passes the selected channels on to be opened. While it is up, the widgets hold
 * the state: Settings reads the options back from the controls, and the FREE/OPENED and
 * AUTO/MANUAL texts in the list cells are compared to decide what is enabled and what is saved.
 * m_rows and the list are matched by index. Both accept and reject store the open modes, but only
 * accept stores the board settings.
 */
#include "ports/ui/CDlgBoardChannels.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include "outside/faxline/Calyx.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgBoardChannels.h"

namespace {

const char kFree[] = "FREE";
const char kOpened[] = "OPENED";
const char kAuto[] = "AUTO";
const char kManual[] = "MANUAL";
constexpr int kTypeColumn = 1;
constexpr int kStatusColumn = 2;
constexpr int kModeColumn = 3;

} // namespace

// m_member is a reference, so the row MemberOf returns must outlive the dialog. The controls are
// connected before LoadSettings fills them, so ConfigChanged and the header box's handler can
// already run while the settings are loaded.
CDlgBoardChannels::CDlgBoardChannels(BoardKind kind, QWidget* parent)
    : CDlgCentered(parent)
    , m_member(MemberOf(kind))
    , m_ui(std::make_unique<Ui::CDlgBoardChannels>())
{
    m_ui->setupUi(this);
    setObjectName(QString::fromLatin1(m_member.className));
    setWindowTitle(QString::fromLatin1(m_member.caption));
    m_ui->okButton->setText(QStringLiteral("&Open"));
    QHeaderView* header = m_ui->channelsTreeWidget->header();
    for (int c = 0; c < 4; ++c)
        header->resizeSection(c, m_member.columnWidths[static_cast<size_t>(c)]);

    // The member's own controls; the others are not there.
    m_ui->headerCheckBox->setVisible(m_member.headerBoxText != nullptr);
    if (m_member.headerBoxText)
        m_ui->headerCheckBox->setText(QString::fromLatin1(m_member.headerBoxText));
    for (QWidget* w : { static_cast<QWidget*>(m_ui->configLabel), static_cast<QWidget*>(m_ui->configLineEdit) })
        w->setVisible(m_member.configFile);
    for (QWidget* w :
        { static_cast<QWidget*>(m_ui->headerStringLabel), static_cast<QWidget*>(m_ui->headerStringLineEdit),
            static_cast<QWidget*>(m_ui->headerRadioButton), static_cast<QWidget*>(m_ui->footerRadioButton) })
        w->setVisible(m_member.headerString);
    m_ui->testButton->setVisible(m_member.testButton);
    for (QWidget* w : { static_cast<QWidget*>(m_ui->nmsProtocolLabel), static_cast<QWidget*>(m_ui->nmsProtocolComboBox),
             static_cast<QWidget*>(m_ui->didDigitsLabel), static_cast<QWidget*>(m_ui->didDigitsSpinBox) })
        w->setVisible(m_member.nmsControls);
    // The settings hold the protocol as an index into this box, so the entries must keep the order
    // of kNmsProtocols, and they must be there before LoadSettings selects one.
    for (const NmsProtocol& protocol : kNmsProtocols)
        m_ui->nmsProtocolComboBox->addItem(QString::fromLatin1(protocol.text));

    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgBoardChannels::accept);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgBoardChannels::reject);
    connect(m_ui->autoOpenButton, &QPushButton::clicked, this, [this] { SetSelectedOpenMode(kAuto); });
    connect(m_ui->manualOpenButton, &QPushButton::clicked, this, [this] { SetSelectedOpenMode(kManual); });
    connect(m_ui->testButton, &QPushButton::clicked, this, &CDlgBoardChannels::RetestChannels);
    connect(m_ui->configLineEdit, &QLineEdit::textChanged, this, &CDlgBoardChannels::ConfigChanged);
    connect(m_ui->headerCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->headerRadioButton->setEnabled(on);
        m_ui->footerRadioButton->setEnabled(on);
    });
    connect(m_ui->helpButton, &QToolButton::clicked, this, [this] { theApp.ShowHelpTopic(m_member.helpTopic); });

    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadSettings();
    // The path comes back out of the field that LoadSettings has just filled, so that call must
    // stay first.
    m_rows = ListBoardChannels(kind, Settings().configPath);
    QTreeWidget* list = m_ui->channelsTreeWidget;
    for (const BoardChannelRow& channel : m_rows) {
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, QString::fromStdString(channel.name));
        row->setText(kTypeColumn, QString::fromStdString(channel.type));
        row->setText(kStatusColumn, QString::fromLatin1(channel.free ? kFree : kOpened));
        const std::string autoName = BoardAutoPortName(kind, channel.name);
        // A result of exactly 1 shows as AUTO; other values show as MANUAL.
        row->setText(kModeColumn, QString::fromLatin1(theApp.IsAutoPort(autoName.c_str()) == 1 ? kAuto : kManual));
    }
    // Without channels there is nothing to open, mark or test, so those four buttons are disabled;
    // Close still works.
    if (!m_rows.empty()) {
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
    } else {
        for (QPushButton* button : { m_ui->okButton, m_ui->autoOpenButton, m_ui->manualOpenButton, m_ui->testButton })
            button->setEnabled(false);
    }
    connect(list, &QTreeWidget::itemSelectionChanged, this, &CDlgBoardChannels::SelectionChanged);
    list->setFocus();
    QApplication::restoreOverrideCursor();
}

CDlgBoardChannels::~CDlgBoardChannels() = default;

void CDlgBoardChannels::LoadSettings()
{
    const BoardSettings settings = LoadBoardSettings(m_member.kind);
    m_ui->headerCheckBox->setChecked(settings.header);
    m_ui->configLineEdit->setText(QString::fromStdString(settings.configPath));
    m_ui->headerStringLineEdit->setText(QString::fromStdString(settings.headerString));
    (settings.headerOnTop ? m_ui->headerRadioButton : m_ui->footerRadioButton)->setChecked(true);
    // Set here as well because toggled is emitted only when the box changes state: if
    // settings.header equals its present state, the handler does not run.
    m_ui->headerRadioButton->setEnabled(settings.header);
    m_ui->footerRadioButton->setEnabled(settings.header);
    m_ui->nmsProtocolComboBox->setCurrentIndex(settings.nmsProtocol);
    m_ui->didDigitsSpinBox->setValue(settings.nmsDigits);
}

// Reads the controls hidden for this board as well; LoadSettings filled them too, so
// SaveBoardSettings gets the loaded values for them and not blanks.
BoardSettings CDlgBoardChannels::Settings() const
{
    BoardSettings settings;
    settings.header = m_ui->headerCheckBox->isChecked();
    settings.configPath = m_ui->configLineEdit->text().toStdString();
    settings.headerString = m_ui->headerStringLineEdit->text().toStdString();
    settings.headerOnTop = m_ui->headerRadioButton->isChecked();
    settings.nmsProtocol = m_ui->nmsProtocolComboBox->currentIndex();
    settings.nmsDigits = m_ui->didDigitsSpinBox->value();
    return settings;
}

void CDlgBoardChannels::SelectionChanged()
{
    const auto rows = m_ui->channelsTreeWidget->selectedItems();
    // Exactly one FREE row enables Open: two FREE rows or a single OPENED row give false.
    const bool one = rows.size() == 1 && rows.front()->text(kStatusColumn) == QLatin1String(kFree);
    m_ui->okButton->setEnabled(one);
    if (m_member.testButton)
        m_ui->testButton->setEnabled(one);
}

void CDlgBoardChannels::ConfigChanged()
{
    // An empty path still allows the test when G_NeedConfig returns 0.
    if (m_member.testButton)
        m_ui->testButton->setEnabled(!m_ui->configLineEdit->text().isEmpty() || G_NeedConfig() == 0);
}

// Tests the listed channels again with the path now in the field, which need not be saved yet.
// Only the type column changes; the FREE or OPENED text stays as the constructor wrote it.
void CDlgBoardChannels::RetestChannels()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string config = m_ui->configLineEdit->text().toStdString();
    QTreeWidget* list = m_ui->channelsTreeWidget;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].type = ChannelTypeText(m_member.kind, m_rows[i].name, config);
        list->topLevelItem(static_cast<int>(i))->setText(kTypeColumn, QString::fromStdString(m_rows[i].type));
    }
    QApplication::restoreOverrideCursor();
}

// Changes only the cell text; the mode is stored when SaveOpenModes runs at closing.
void CDlgBoardChannels::SetSelectedOpenMode(const QString& mode)
{
    for (QTreeWidgetItem* row : m_ui->channelsTreeWidget->selectedItems())
        row->setText(kModeColumn, mode);
}

void CDlgBoardChannels::SaveOpenModes()
{
    QTreeWidget* list = m_ui->channelsTreeWidget;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const std::string autoName = BoardAutoPortName(m_member.kind, m_rows[i].name);
        theApp.SetAutoPort(
            autoName.c_str(), list->topLevelItem(static_cast<int>(i))->text(kModeColumn) != QLatin1String(kManual));
    }
}

void CDlgBoardChannels::accept()
{
    const BoardSettings settings = Settings();
    // Only a Brooktrout path is checked first. An empty string means no problem; otherwise the
    // dialog stays open with the path field focused, and nothing has been opened or saved.
    if (m_member.kind == BoardKind::Brooktrout) {
        const std::string problem = CheckBrooktroutConfig(settings.configPath);
        if (!problem.empty()) {
            MessageBox::Show(this, QString::fromStdString(problem), QMessageBox::Critical);
            m_ui->configLineEdit->setFocus();
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One flag per row in the order of m_rows: with three channels and the second selected, the
    // flags are false, true, false.
    std::vector<bool> selected;
    QTreeWidget* list = m_ui->channelsTreeWidget;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        selected.push_back(list->topLevelItem(i)->isSelected());
    OpenBoardChannels(m_member.kind, m_rows, selected, settings,
        [this] { MessageBox::Show(this, QStringLiteral("Unable to connect channel!"), QMessageBox::Warning); });
    SaveOpenModes();
    SaveBoardSettings(m_member.kind, settings);
    QApplication::restoreOverrideCursor();
    CDlgCentered::accept();
}

void CDlgBoardChannels::reject()
{
    // Mode marks are kept on this way out too, while edits to the path, header and NMS fields are
    // dropped.
    SaveOpenModes();
    CDlgCentered::reject();
}
