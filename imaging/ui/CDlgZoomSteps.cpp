/*
 * Edits the zoom steps that the display uses. The constructor loads the current steps into two
 * rows of ten edits, BaseChanged keeps the first edit of both rows equal to the base, and accept
 * gathers the fields into a ZoomStepsEntry for checking. The display is changed only once the
 * entry has passed, so Cancel has nothing to undo.
 */
#include "imaging/ui/CDlgZoomSteps.h"

#include <cstdlib>

#include "imaging/DisplayZoom.h"
#include "imaging/ZoomStepsEntry.h"
#include "shell/CBroadcastApp.h"
#include "ui_CDlgZoomSteps.h"

namespace {
// The edit's number as the platform reads it: leading digits, 0 for none.
int NumberIn(const QLineEdit* edit)
{
    // strtol also takes a sign and ignores what follows the number: "12x" gives 12, "-5" gives -5
    // and "abc" gives 0. Range checks are left to the callers.
    return int(std::strtol(edit->text().toLatin1().constData(), nullptr, 10));
}
} // namespace

CDlgZoomSteps::CDlgZoomSteps(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgZoomSteps>())
{
    m_ui->setupUi(this);
    // The position in these arrays is the step number; the entry's tables and problem.step use the
    // same index, so the order must stay.
    m_enlargeEdits = { m_ui->enlargeStep0LineEdit, m_ui->enlargeStep1LineEdit, m_ui->enlargeStep2LineEdit,
        m_ui->enlargeStep3LineEdit, m_ui->enlargeStep4LineEdit, m_ui->enlargeStep5LineEdit, m_ui->enlargeStep6LineEdit,
        m_ui->enlargeStep7LineEdit, m_ui->enlargeStep8LineEdit, m_ui->enlargeStep9LineEdit };
    m_reduceEdits = { m_ui->reduceStep0LineEdit, m_ui->reduceStep1LineEdit, m_ui->reduceStep2LineEdit,
        m_ui->reduceStep3LineEdit, m_ui->reduceStep4LineEdit, m_ui->reduceStep5LineEdit, m_ui->reduceStep6LineEdit,
        m_ui->reduceStep7LineEdit, m_ui->reduceStep8LineEdit, m_ui->reduceStep9LineEdit };

    const ZoomStepsEntry entry = EntryOf(display::GetZoomSteps());
    m_ui->baseLineEdit->setText(QString::number(entry.base));
    m_ui->enlargeCountLineEdit->setText(QString::number(entry.enlargeCount));
    m_ui->reduceCountLineEdit->setText(QString::number(entry.reduceCount));
    // Only the steps in use are written; the edits after the count are left as the form set them
    // up.
    for (int i = 0; i < entry.enlargeCount; ++i)
        m_enlargeEdits[std::size_t(i)]->setText(QString::number(entry.enlarge[std::size_t(i)]));
    for (int i = 0; i < entry.reduceCount; ++i)
        m_reduceEdits[std::size_t(i)]->setText(QString::number(entry.reduce[std::size_t(i)]));
    m_ui->statusLabel->setText(QStringLiteral(" "));
    // Called by hand because textChanged is connected only below; it fills the two base labels for
    // the first time.
    BaseChanged();

    connect(m_ui->baseLineEdit, &QLineEdit::textChanged, this, &CDlgZoomSteps::BaseChanged);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgZoomSteps::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Zoom_Steps.htm"); });
}

CDlgZoomSteps::~CDlgZoomSteps() = default;

// The first step of each table is the base itself.
void CDlgZoomSteps::BaseChanged()
{
    const int base = NumberIn(m_ui->baseLineEdit);
    const bool valid = BaseInRange(base);
    // The question marks read back as 0 in NumberIn, so an unusable base does not leave an older
    // number in the first steps.
    const QString number = valid ? QString::number(base) : QStringLiteral("???");
    m_enlargeEdits[0]->setText(number);
    m_reduceEdits[0]->setText(number);
    m_ui->enlargeBaseLabel->setText(QStringLiteral(": ") + number);
    m_ui->reduceBaseLabel->setText(number + QStringLiteral(" :"));
}

void CDlgZoomSteps::accept()
{
    ZoomStepsEntry entry;
    entry.base = NumberIn(m_ui->baseLineEdit);
    entry.enlargeCount = NumberIn(m_ui->enlargeCountLineEdit);
    entry.reduceCount = NumberIn(m_ui->reduceCountLineEdit);
    // All ten edits of both rows are read, whatever the two counts say.
    for (std::size_t i = 0; i < m_enlargeEdits.size(); ++i) {
        entry.enlarge[i] = NumberIn(m_enlargeEdits[i]);
        entry.reduce[i] = NumberIn(m_reduceEdits[i]);
    }
    const ZoomStepsProblem problem = CheckZoomStepsEntry(entry);
    if (problem.field != ZoomStepsField::None) {
        m_ui->statusLabel->setText(QString::fromLatin1(problem.message));
        // The base gets the focus unless the problem names another field; for a step, problem.step
        // picks the edit within its row.
        QLineEdit* focus = m_ui->baseLineEdit;
        if (problem.field == ZoomStepsField::EnlargeCount)
            focus = m_ui->enlargeCountLineEdit;
        else if (problem.field == ZoomStepsField::ReduceCount)
            focus = m_ui->reduceCountLineEdit;
        else if (problem.field == ZoomStepsField::EnlargeStep)
            focus = m_enlargeEdits[std::size_t(problem.step)];
        else if (problem.field == ZoomStepsField::ReduceStep)
            focus = m_reduceEdits[std::size_t(problem.step)];
        focus->setFocus();
        return;
    }
    display::SetZoomSteps(ZoomStepsOf(entry));
    QDialog::accept();
}
