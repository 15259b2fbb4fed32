// Repaint time of the image view for a 2550 x 3300 24-bit scan: at 1:1 while scrolling, and
// fitted into the window; and for a 1-bit fax page at 1:1 and enlarged. Runs on Qt's offscreen platform.
#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "imaging/DisplayImage.h"
#include "imaging/DisplayMode.h"
#include "imaging/ui/CImgView.h"
#include "outside/imaging/PageImage.h"

namespace {

// The inner loop counts bytes, not pixels: 2550 pixels make 7650 bytes a row. Byte 10 of row 5 is
// 70 + 15 = 85, and larger sums wrap at 256, so neighbouring pixels differ.
imaging::PageImage Scan()
{
    imaging::PageImage page = imaging::PageImage::Create(2550, 3300, 24);
    for (int y = 0; y < page.Height(); ++y) {
        std::uint8_t* row = page.Row(y);
        for (int x = 0; x < page.Width() * 3; ++x)
            row[x] = std::uint8_t((x * 7 + y * 3) & 0xFF);
    }
    page.SetDpi(300, 300);
    return page;
}

// Sets every fifth pixel on every third row. The starting column is y % 7, so row 9 starts at x =
// 2 and the dots do not line up in columns.
imaging::PageImage FaxPage()
{
    imaging::PageImage page = imaging::PageImage::Create(1728, 2200, 1);
    for (int y = 0; y < page.Height(); y += 3) {
        for (int x = y % 7; x < page.Width(); x += 5)
            page.SetPixelIndex(x, y, 0);
    }
    page.SetDpi(204, 196);
    return page;
}

// The view is given the address of page, so page is declared before view: members are destroyed in
// reverse order and the pixels outlive the widget.
struct Viewer {
    imaging::PageImage page;
    CImgView view { nullptr };
    QImage screen;
    explicit Viewer(imaging::PageImage shown = Scan())
        : page(std::move(shown))
    {
        view.resize(1280, 960);
        view.show();
        // Delivers the pending show and resize events, so the image is set on a view that already
        // has its size.
        QApplication::processEvents();
        view.SetDisplayDIB(&page);
    }
    // One full repaint of the visible area, drawn as the window system would have it drawn.
    void Repaint()
    {
        // The target is allocated again only when the viewport changes size, which keeps that cost
        // out of ordinary repaints.
        if (screen.size() != view.viewport()->size())
            screen = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        view.viewport()->render(&screen);
    }
};

void BM_RepaintNormalScrolling(benchmark::State& state)
{
    Viewer viewer;
    viewer.view.SetDisplayMode(display::kNormal);
    // An untimed repaint first, so the cost of the first drawing and of allocating the screen
    // image stays out of the loop.
    viewer.Repaint();
    QScrollBar* bar = viewer.view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        // The remainder runs from 0 to maximum, and the + 1 also avoids dividing by zero when
        // there is nothing to scroll. With a maximum of 2340, step 25 gives 2425 % 2341 = 84.
        bar->setValue((step++ * 97) % (bar->maximum() + 1));
        viewer.Repaint();
    }
}
BENCHMARK(BM_RepaintNormalScrolling)->Unit(benchmark::kMillisecond);

void BM_RepaintFit(benchmark::State& state)
{
    Viewer viewer;
    viewer.view.SetDisplayMode(display::kFit);
    viewer.Repaint(); // the reduced copy is made once per size
    for (auto _ : state)
        viewer.Repaint();
}
BENCHMARK(BM_RepaintFit)->Unit(benchmark::kMillisecond);

void BM_FirstRepaintFit(benchmark::State& state)
{
    Viewer viewer;
    int extra = 0;
    for (auto _ : state) {
        // A new window size makes the reduced copy again.
        viewer.view.resize(1280 + (extra++ % 2), 960);
        QApplication::processEvents();
        viewer.view.SetDisplayMode(display::kFit);
        viewer.Repaint();
    }
}
BENCHMARK(BM_FirstRepaintFit)->Unit(benchmark::kMillisecond);

void BM_RepaintFaxPage(benchmark::State& state)
{
    Viewer viewer(FaxPage());
    viewer.view.SetDisplayMode(display::kNormal);
    // The argument is the numerator for both directions: 1 shows the page at 1:1, 4 at 4:1.
    viewer.view.SetZoomRatio({ int(state.range(0)), 1, int(state.range(0)), 1 });
    viewer.Repaint();
    QScrollBar* bar = viewer.view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 97) % (bar->maximum() + 1));
        viewer.Repaint();
    }
}
BENCHMARK(BM_RepaintFaxPage)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ReduceScanForFit(benchmark::State& state)
{
    const imaging::PageImage page = Scan();
    // Converted once outside the loop, so just the reduction is timed. The target keeps the page's
    // proportions: 940 * 2550 / 3300 is 726.4, taken up to 727.
    const QImage source = DisplayImageOf(page);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReducedDisplayImage(source, QSize(727, 940)));
}
BENCHMARK(BM_ReduceScanForFit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
