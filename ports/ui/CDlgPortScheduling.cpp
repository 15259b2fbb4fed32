/*
 * Moves the port schedule between its stored form and eight time fields. The constructor fills the
 * fields, UpdateFields lets the radio buttons decide which group can be edited, and accept gathers
 * everything into a PortScheduleForm that must pass CheckPortSchedule before WritePortSchedule
 * gets it. The form, m_fields and the reported error share one field index, so their order must
 * stay the same.
 */
#include "ports/ui/CDlgPortScheduling.h"

#include <QPushButton>

#include "ports/PortSchedule.h"
#include "ports/ui/TimeFieldSpinBox.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgPortScheduling.h"

CDlgPortScheduling::CDlgPortScheduling(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgPortScheduling>())
{
    m_ui->setupUi(this);
    // Weekday fields are 0 to 3 and weekend fields 4 to 7, each group as From hour, From minute,
    // To hour, To minute. Even indexes are therefore hours, and index / 4 gives the group.
    m_fields = { m_ui->weekdaysFromHourSpinBox, m_ui->weekdaysFromMinuteSpinBox, m_ui->weekdaysToHourSpinBox,
        m_ui->weekdaysToMinuteSpinBox, m_ui->weekendsFromHourSpinBox, m_ui->weekendsFromMinuteSpinBox,
        m_ui->weekendsToHourSpinBox, m_ui->weekendsToMinuteSpinBox };
    const PortScheduleForm form = ReadPortScheduleForm();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->SetStepMaximum(i % 2 == 0 ? 23 : 59);
        // A stored text that is not a number becomes 0 here.
        m_fields[i]->setValue(QString::fromStdString(form.fields[i]).toInt());
    }
    (form.wholeWeekdays ? m_ui->weekdaysWholeDayRadioButton : m_ui->weekdaysFromRadioButton)->setChecked(true);
    (form.wholeWeekends ? m_ui->weekendsWholeDayRadioButton : m_ui->weekendsFromRadioButton)->setChecked(true);
    // Called by hand because the radio buttons are connected only below.
    UpdateFields();
    for (QRadioButton* radio : { m_ui->weekdaysWholeDayRadioButton, m_ui->weekdaysFromRadioButton,
             m_ui->weekendsWholeDayRadioButton, m_ui->weekendsFromRadioButton })
        connect(radio, &QRadioButton::toggled, this, &CDlgPortScheduling::UpdateFields);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgPortScheduling::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgPortScheduling::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this,
        [] { theApp.ShowHelpTopic("Scheduling_Ports_or_Channels.htm"); });
}

CDlgPortScheduling::~CDlgPortScheduling() = default;

void CDlgPortScheduling::UpdateFields()
{
    const bool from[2] = { m_ui->weekdaysFromRadioButton->isChecked(), m_ui->weekendsFromRadioButton->isChecked() };
    // Index 3 / 4 is 0, the weekdays; index 4 / 4 is 1, the weekend.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setEnabled(from[i / 4]);
}

void CDlgPortScheduling::accept()
{
    PortScheduleForm form;
    form.wholeWeekdays = !m_ui->weekdaysFromRadioButton->isChecked();
    form.wholeWeekends = !m_ui->weekendsFromRadioButton->isChecked();
    for (size_t i = 0; i < m_fields.size(); ++i)
        form.fields[i] = m_fields[i]->text().toStdString();
    const PortScheduleError error = CheckPortSchedule(form);
    // A negative field means that the form passed.
    if (error.field >= 0) {
        MessageBox::Show(this, QString::fromStdString(error.message), QMessageBox::Critical);
        // A field of a whole-day group is checked too: it is enabled so it can be mended.
        TimeFieldSpinBox* field = m_fields[static_cast<size_t>(error.field)];
        // Must come before setFocus, since a disabled widget takes no focus.
        field->setEnabled(true);
        field->setFocus();
        field->selectAll();
        return;
    }
    WritePortSchedule(form);
    CDlgCentered::accept();
}

void RunPortScheduling(QWidget* parent)
{
    const auto answer = MessageBox::Show(parent,
        QStringLiteral("Port scheduling is an advanced feature that no broadcast needs. Please read the product "
                       "manual before you use it.\nDo you want to continue?"),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Anything but an explicit Yes ends here, before the dialog is built.
    if (answer != QMessageBox::Yes)
        return;
    CDlgPortScheduling dialog(parent);
    dialog.exec();
}
