// Acquisitions from SANE's test device: the page in the fax form of each format, the reports
// in their order on the window's thread, and the device's jam and empty-feeder errors.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "outside/imaging/FaxPage.h"
#include "outside/scanner/ZelTwain.h"
#include "tests/support/SaneTestDevice.h"

namespace {

struct Received {
    std::uint32_t code;
    imaging::PageImage page;
    ZelTwainErrorRecord error;
    bool onWindowThread;
};

class ScannerTest : public testing::Test {
protected:
    // The library starts again for each test: the test device reads its settings then.
    void Start(const std::string& readStatus = "Default", bool slow = false, bool selectFd = true)
    {
        UseSaneTestDevice(readStatus, slow, selectFd);
        ASSERT_EQ(ZELTWAINInit(&window,
                      [this](TwainReport& report) {
                          reports.push_back({ report.code, std::move(report.page), report.error,
                              QThread::currentThread() == window.thread() });
                      }),
            0);
        ZELTWAINSetSource(""); // the first device, whatever an earlier test chose
    }
    void TearDown() override { ZELTWAINExit(); }

    // Acquires and waits for the end of the acquisition.
    void Acquire(int faxConverting)
    {
        ZELTWAINSetFaxFormat(faxConverting);
        ZELTWAINAcquire(0);
        QElapsedTimer timer;
        timer.start();
        while ((reports.empty() || reports.back().code != kTwainAcquireDone) && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(reports.empty());
        ASSERT_EQ(reports.back().code, kTwainAcquireDone);
        EXPECT_FALSE(ZELTWAINIsAcquiring());
    }

    QObject window;
    std::vector<Received> reports;
};

TEST_F(ScannerTest, ListsTheTestDevicesAndKeepsTheChosenOne)
{
    Start();
    std::vector<std::string> names;
    for (const TwainSource& source : ZELTWAINListSources())
        names.push_back(source.name);
    EXPECT_EQ(names, (std::vector<std::string> { "test:0", "test:1" }));
    ZELTWAINSetSource("test:1");
    EXPECT_EQ(ZELTWAINSelectedSource(), "test:1");
}

TEST_F(ScannerTest, APageComesInTheFaxFormOfEachFormat)
{
    struct Case {
        int faxConverting;
        int bits;
        int xDpi, yDpi;
    };
    for (const Case c :
        { Case { 1, 1, 204, 98 }, Case { 2, 1, 204, 196 }, Case { 7, 1, 204, 196 }, Case { 3, 24, 200, 200 } }) {
        SCOPED_TRACE(c.faxConverting);
        Start();
        reports.clear();
        Acquire(c.faxConverting);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].code, kTwainPageAcquired);
        EXPECT_TRUE(reports[0].onWindowThread);
        const imaging::PageImage& page = reports[0].page;
        ASSERT_FALSE(page.IsNull());
        EXPECT_EQ(page.Width(), imaging::kFaxPageWidth);
        EXPECT_EQ(page.BitsPerPixel(), c.bits);
        EXPECT_EQ(page.XPixelsPerMeter(), imaging::DpiToPixelsPerMeter(c.xDpi));
        EXPECT_EQ(page.YPixelsPerMeter(), imaging::DpiToPixelsPerMeter(c.yDpi));
        // 100 mm of paper at the form's row resolution: the page keeps its size.
        EXPECT_NEAR(page.Height(), 100.0 / 25.4 * c.yDpi, 3.0);
        ZELTWAINExit();
    }
}

TEST_F(ScannerTest, TheDeviceErrorsAreReportedWithTheirTextThenTheEnd)
{
    struct Case {
        const char* status;
        const char* text;
    };
    for (const Case c : { Case { "SANE_STATUS_JAMMED", "Scanning failed: Document feeder jammed." },
             Case { "SANE_STATUS_NO_DOCS", "Scanning failed: Document feeder out of documents." } }) {
        SCOPED_TRACE(c.status);
        Start(c.status, true); // the slow device's reader can be ended safely once it has sent data
        reports.clear();
        Acquire(2);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].code, kTwainError);
        EXPECT_EQ(reports[0].error.text, c.text);
        EXPECT_NE(reports[0].error.code, kTwainSourceOpenFailure);
        ZELTWAINExit();
    }
}

TEST_F(ScannerTest, ASourceThatCannotBeOpenedIsTheSourceOpenFailure)
{
    Start();
    ZELTWAINSetSource("test:9");
    Acquire(2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, kTwainError);
    EXPECT_EQ(reports[0].error.code, kTwainSourceOpenFailure);
    EXPECT_EQ(reports[0].error.text, "twain source open failure");
}

TEST_F(ScannerTest, ClosingTheSourceEndsARunningScanWithoutReports)
{
    // The slow page takes two seconds; closing ends it at once whether the scan is still
    // starting or its data flows, with or without the device's data descriptor.
    struct Case {
        bool selectFd;
        int closeAfterMs;
    };
    for (const Case c : { Case { true, 0 }, Case { true, 500 }, Case { false, 0 }, Case { false, 500 } }) {
        SCOPED_TRACE(testing::Message() << "select fd " << c.selectFd << ", closed after " << c.closeAfterMs);
        Start("Default", true, c.selectFd);
        reports.clear();
        ZELTWAINSetFaxFormat(2);
        ZELTWAINAcquire(0);
        EXPECT_TRUE(ZELTWAINIsAcquiring());
        ZELTWAINAcquire(0); // a second one while the first runs is not started
        QThread::msleep(c.closeAfterMs);
        EXPECT_TRUE(ZELTWAINIsAcquiring());
        QElapsedTimer timer;
        timer.start();
        ZELTWAINCloseSource();
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_FALSE(ZELTWAINIsAcquiring());
        QCoreApplication::processEvents();
        EXPECT_TRUE(reports.empty());
        ZELTWAINExit();
    }
}

} // namespace
