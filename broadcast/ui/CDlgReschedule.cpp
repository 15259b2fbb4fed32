/*
 * Edits a start and an end time through two rows of five text fields. The constructor splits the
 * caller's times into local date parts with Show; accept() reads the fields back with Read, checks
 * both rows together and writes the results through the two references. The caller's variables
 * must therefore outlive the dialog, and they stay unchanged on Cancel or a failed check.
 */
#include "broadcast/ui/CDlgReschedule.h"

#include "broadcast/SetupRules.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgReschedule.h"

// The brace lists in the constructor and in accept() fill these by position, so a new order here
// must be repeated in each of them.
struct CDlgReschedule::Edits {
    QLineEdit *month, *day, *year, *hour, *minute;
};

CDlgReschedule::CDlgReschedule(std::time_t& start, std::time_t& end, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgReschedule>())
    , m_tStart(start)
    , m_tEnd(end)
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    Show({ m_ui->startMonthEdit, m_ui->startDayEdit, m_ui->startYearEdit, m_ui->startHourEdit, m_ui->startMinuteEdit },
        m_tStart);
    // With no end time the fields stay as the form made them, instead of showing -1 as a date.
    if (m_tEnd != -1)
        Show({ m_ui->endMonthEdit, m_ui->endDayEdit, m_ui->endYearEdit, m_ui->endHourEdit, m_ui->endMinuteEdit },
            m_tEnd);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgReschedule::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgReschedule::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this,
        [] { theApp.ShowHelpTopic("Viewing_scheduled_broadcasts.htm"); });
}

CDlgReschedule::~CDlgReschedule() = default;

void CDlgReschedule::Show(const Edits& e, std::time_t t)
{
    std::tm local {};
    localtime_r(&t, &local);
    // tm_mon counts from 0 and tm_year from 1900: the values 4 and 124 are shown as 5 and 2024.
    e.month->setText(QString::number(local.tm_mon + 1));
    e.day->setText(QString::number(local.tm_mday));
    e.year->setText(QString::number(local.tm_year + 1900));
    e.hour->setText(QString::number(local.tm_hour));
    e.minute->setText(QString::number(local.tm_min));
}

DateTimeEdits CDlgReschedule::Read(const Edits& e)
{
    const auto text = [](QLineEdit* edit) { return edit->text().trimmed().toStdString(); };
    return { text(e.month), text(e.day), text(e.year), text(e.hour), text(e.minute) };
}

void CDlgReschedule::accept()
{
    const DateTimeEdits start = Read(
        { m_ui->startMonthEdit, m_ui->startDayEdit, m_ui->startYearEdit, m_ui->startHourEdit, m_ui->startMinuteEdit });
    const DateTimeEdits end
        = Read({ m_ui->endMonthEdit, m_ui->endDayEdit, m_ui->endYearEdit, m_ui->endHourEdit, m_ui->endMinuteEdit });
    // One reading of the clock serves both the check and the seconds stored below.
    const std::time_t now = std::time(nullptr);
    const DateCheck check = CheckBroadcastDates(start, end, now);
    if (!check.ok) {
        MessageBox::Show(this, QString::fromStdString(check.message), QMessageBox::Warning);
        (check.onEnd ? m_ui->endMonthEdit : m_ui->startMonthEdit)->setFocus();
        return;
    }
    // Stored as entered, with the current second; a start in the past runs at once.
    std::tm local {};
    localtime_r(&now, &local);
    m_tStart = LocalTimeOf(start, local.tm_sec);
    // An end row left wholly empty is stored as -1, the same mark the constructor tests for.
    m_tEnd = end.AllEmpty() ? -1 : LocalTimeOf(end, local.tm_sec);
    CDlgCentered::accept();
}
