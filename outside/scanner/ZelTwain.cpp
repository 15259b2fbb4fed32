#include "outside/scanner/ZelTwain.h"

#include <sane/sane.h>

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "outside/imaging/FaxPage.h"
#include "outside/scanner/SaneScan.h"

namespace {

// A scan is brought to the fax form of the format; scanners take 200 dpi far more often
// than 204, and the form's resampling keeps the page's size.
constexpr int kScanDpi = 200;

struct Library {
    std::mutex mutex; // SANE's own calls, one at a time
    QPointer<QObject> delivery; // a child of the window, on its thread
    TwainReportHandler onReport;
    bool initialised = false;
    int faxConverting = 1;
    std::string source;
    std::thread acquisition;
    std::atomic<bool> acquiring { false };
    scanner::ScanCancel cancel; // a cancelled acquisition reports nothing
    // Reports on their way to the window's thread, each with the handler it goes to. They
    // pass under our own lock, and the queued call that tells of them carries nothing, so that
    // the hand-over is one a thread checker can see.
    std::mutex reportsMutex;
    std::deque<std::pair<TwainReportHandler, TwainReport>> reports;
    // A program that ends without ZELTWAINExit still waits for the last acquisition's thread.
    ~Library()
    {
        cancel.Cancel();
        if (acquisition.joinable())
            acquisition.join();
    }
};
Library g_twain;

imaging::FaxForm FormOf(int faxConverting)
{
    if (faxConverting == 1)
        return imaging::FaxForm::Standard;
    if (faxConverting == 3)
        return imaging::FaxForm::Colour;
    return imaging::FaxForm::Fine;
}

// On the window's thread: the oldest report goes to its handler.
void DeliverReport()
{
    std::pair<TwainReportHandler, TwainReport> next;
    {
        std::lock_guard lock(g_twain.reportsMutex);
        if (g_twain.reports.empty())
            return;
        next = std::move(g_twain.reports.front());
        g_twain.reports.pop_front();
    }
    next.first(next.second);
}

class ReportDelivery : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void Deliver() { DeliverReport(); }
};

void Report(TwainReport report)
{
    if (g_twain.cancel.IsCancelled() || !g_twain.delivery)
        return;
    {
        std::lock_guard lock(g_twain.reportsMutex);
        g_twain.reports.emplace_back(g_twain.onReport, std::move(report));
    }
    QMetaObject::invokeMethod(g_twain.delivery.data(), "Deliver", Qt::QueuedConnection);
}

void JoinAcquisition()
{
    if (g_twain.acquisition.joinable())
        g_twain.acquisition.join();
}

void Acquire(std::string source, imaging::FaxForm form)
{
    scanner::ScanResult scan;
    {
        std::lock_guard lock(g_twain.mutex);
        if (source.empty()) {
            const std::vector<TwainSource> sources = scanner::SaneSources();
            if (!sources.empty())
                source = sources.front().name;
        }
        scan = scanner::ScanOnePage({ source, kScanDpi, form == imaging::FaxForm::Colour }, g_twain.cancel);
    }
    if (scan.page) {
        TwainReport page { kTwainPageAcquired, imaging::ToFaxPage(scan.page, form), {} };
        if (page.page)
            Report(std::move(page));
        else
            Report({ kTwainError, {}, { 100 + int(SANE_STATUS_NO_MEM), "The scanned page is too large." } });
    } else if (!scan.error.text.empty()) {
        Report({ kTwainError, {}, scan.error });
    }
    // Not acquiring any more by the time the window hears of the end.
    g_twain.acquiring = false;
    Report({ kTwainAcquireDone, {}, {} });
}

} // namespace

int ZELTWAINInit(QObject* window, TwainReportHandler onReport)
{
    if (!window || !onReport)
        return 1;
    std::lock_guard lock(g_twain.mutex);
    if (!g_twain.initialised) {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return 2;
        g_twain.initialised = true;
    }
    delete g_twain.delivery.data();
    g_twain.delivery = new ReportDelivery(window);
    g_twain.onReport = std::move(onReport);
    return 0;
}

void ZELTWAINSetFaxFormat(int faxConverting)
{
    g_twain.faxConverting = faxConverting;
}

void ZELTWAINAcquire(int)
{
    if (!g_twain.initialised || g_twain.acquiring.exchange(true))
        return;
    JoinAcquisition();
    g_twain.cancel.Reset();
    g_twain.acquisition = std::thread(Acquire, ZELTWAINSelectedSource(), FormOf(g_twain.faxConverting));
}

bool ZELTWAINIsAcquiring()
{
    return g_twain.acquiring;
}

std::vector<TwainSource> ZELTWAINListSources()
{
    std::lock_guard lock(g_twain.mutex);
    if (!g_twain.initialised)
        return {};
    return scanner::SaneSources();
}

void ZELTWAINSetSource(const std::string& name)
{
    std::lock_guard lock(g_twain.mutex);
    g_twain.source = name;
}

std::string ZELTWAINSelectedSource()
{
    std::lock_guard lock(g_twain.mutex);
    return g_twain.source;
}

void ZELTWAINCloseSource()
{
    g_twain.cancel.Cancel();
    JoinAcquisition();
    g_twain.acquiring = false;
}

void ZELTWAINExit()
{
    ZELTWAINCloseSource();
    std::lock_guard lock(g_twain.mutex);
    if (g_twain.initialised)
        sane_exit();
    g_twain.initialised = false;
    delete g_twain.delivery.data(); // with the events still posted to it
    g_twain.delivery = nullptr;
    g_twain.onReport = {};
    std::lock_guard reportsLock(g_twain.reportsMutex);
    g_twain.reports.clear(); // what the window has not taken yet goes with the library
}

#include "ZelTwain.moc"
