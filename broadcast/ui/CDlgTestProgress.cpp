#include "broadcast/ui/CDlgTestProgress.h"

#include <QCoreApplication>
#include <QThread>

#include "shell/CBroadcastApp.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgTestProgress.h"

namespace {

constexpr int kWaitMilliseconds = 60000;

} // namespace

CDlgTestProgress::CDlgTestProgress(bool testing, int total, QWidget* parent)
    : CDlgCentered(parent)
    , m_bTesting(testing ? 1 : 0)
    , m_nTotal(total)
    , m_ui(std::make_unique<Ui::CDlgTestProgress>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    theApp.m_hTestProgressWnd = this;
    if (m_bTesting) {
        m_ui->titleLabel->setText(QStringLiteral("Phone Book Testing..."));
        m_ui->progressBar->setRange(0, m_nTotal);
        ShowCount();
    } else {
        m_ui->titleLabel->setText(QStringLiteral("Preparing for the testing session..."));
        m_ui->progressBar->setRange(0, kWaitMilliseconds);
        m_ui->progressBar->setValue(0);
        m_ui->counterLabel->hide();
        connect(&m_timer, &QTimer::timeout, this, &CDlgTestProgress::OnTimer);
        m_timer.start(100);
    }
    connect(m_ui->stopButton, &QPushButton::clicked, this, &CDlgTestProgress::accept);
}

CDlgTestProgress::~CDlgTestProgress()
{
    theApp.m_hTestProgressWnd = nullptr;
}

void CDlgTestProgress::ShowCount()
{
    m_ui->progressBar->setValue(std::min(m_nCount, m_nTotal));
    m_ui->counterLabel->setText(QStringLiteral("%1/%2").arg(m_nCount).arg(m_nTotal));
}

void CDlgTestProgress::OnTimer()
{
    m_nCount += 100;
    m_ui->progressBar->setValue(m_nCount);
    if (m_nCount >= kWaitMilliseconds) {
        m_timer.stop();
        reject(); // the minute ran out: the test goes on
    }
}

bool CDlgTestProgress::event(QEvent* e)
{
    if (e->type() != QEvent::Type(kTestCallEndedEvent))
        return CDlgCentered::event(e);
    // Notices that arrive while the test is being stopped (its pump runs them) count no more.
    if (m_bTesting && !m_bStopping) {
        ++m_nCount;
        ShowCount();
        // Stopped from a timer, not inside this posted event: the stop's pump must still see
        // the results posted meanwhile.
        if (m_nCount >= m_nTotal)
            QTimer::singleShot(0, this, &CDlgTestProgress::accept);
    }
    return true;
}

void CDlgTestProgress::accept()
{
    if (m_bStopping)
        return;
    m_bStopping = true;
    if (m_bTesting) {
        theApp.OnStopBroadcast();
        theApp.m_TestedNumbers.clear();
        theApp.m_bTestRunning = false;
        // The line settles before the fax manager shows again (it is absent here).
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(100);
        }
    } else {
        m_timer.stop();
    }
    CDlgCentered::accept();
}
