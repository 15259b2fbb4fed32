// Imaging speed against GraphicsMagick's library on the same pixels: Group 4 coding of a fax
// page, Floyd-Steinberg dithering of a colour scan to 1 bit, and drawing ten text pages; and
// what bringing that scan to a fine fax page costs (preparation does it once a page). The Image
// menu's commands run on the colour scan (argument 0) and on a fax page (argument 1), beside
// GraphicsMagick's own operation where it has one; and a 20-page fax file gets one page replaced.
#include "outside/imaging/Cleanup.h"
#include "outside/imaging/Dither.h"
#include "outside/imaging/FaxPage.h"
#include "outside/imaging/Geometry.h"
#include "outside/imaging/Scale.h"
#include "outside/imaging/TextPages.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/imaging/Tone.h"

#include <Magick++.h>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using namespace imaging;

namespace {

// A fax page with text-like strokes: 1728 x 2200, 1 bit.
PageImage FaxPage()
{
    // Ink stays within rows 100 to 2099 and columns 80 to 1649, which leaves a margin on each side
    // as on a typed page.
    PageImage page = PageImage::Create(1728, 2200, 1);
    for (int y = 100; y < 2100; ++y) {
        // Each 44 rows hold 25 rows of strokes and 19 blank ones, like lines of text. Row 112
        // gives 24 and is drawn; row 113 gives 25 and is skipped, as are the rows up to 131.
        if (y % 44 > 24)
            continue;
        // The first test sets about a quarter of the pixels, in short runs that shift from row to
        // row. The second leaves gaps 60 pixels wide, at columns 420, 840 and 1260, so the coder
        // meets both short and long runs.
        for (int x = 80; x < 1650; ++x)
            if (((x * 7 + y * 3) % 23) < 6 && (x / 60) % 7 != 0)
                page.SetPixelIndex(x, y, 0);
    }
    page.SetDpi(204, 196);
    return page;
}

// A colour scan: 2550 x 3300, 24 bits, smooth gradients with some detail.
PageImage ColourPage()
{
    PageImage page = PageImage::Create(2550, 3300, 24);
    for (int y = 0; y < 3300; ++y) {
        // The first byte of a pixel rises from 0 to 255 across the page and the second from 0 to
        // 255 down it. The third makes squares of 40 x 40 pixels: at (40, 0) the sum is 1 and
        // gives 200, at (40, 40) it is 2 and gives 60.
        std::uint8_t* row = page.Row(y);
        for (int x = 0; x < 2550; ++x) {
            row[3 * x] = std::uint8_t(x * 255 / 2549);
            row[3 * x + 1] = std::uint8_t(y * 255 / 3299);
            row[3 * x + 2] = std::uint8_t(((x / 40 + y / 40) % 2) ? 200 : 60);
        }
    }
    page.SetDpi(300, 300);
    return page;
}

// The same pixels as a GraphicsMagick image (grey for 1-bit pages).
Magick::Image ToMagick(const PageImage& page)
{
    // Three bytes a pixel with no padding between rows, the layout that the "RGB" map with
    // CharPixel describes below. The colour scan takes 2550 * 3300 * 3 = 25,245,000 bytes.
    // PixelColor gives a colour at either depth, so one loop serves both kinds of page.
    std::vector<std::uint8_t> rgb(std::size_t(page.Width()) * std::size_t(page.Height()) * 3);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) {
            const Rgb c = page.PixelColor(x, y);
            std::uint8_t* d = rgb.data() + (std::size_t(y) * std::size_t(page.Width()) + std::size_t(x)) * 3;
            d[0] = std::uint8_t(RedOf(c));
            d[1] = std::uint8_t(GreenOf(c));
            d[2] = std::uint8_t(BlueOf(c));
        }
    Magick::Image image;
    image.read(unsigned(page.Width()), unsigned(page.Height()), "RGB", Magick::CharPixel, rgb.data());
    return image;
}

// Ten pages of 67 lines use 670 of these 800 lines, so the text does not run out on the last page.
// Each line ends with a newline, which the splitting loop in TenTextPagesGraphicsMagick relies on.
std::string TenPagesOfText()
{
    std::string text;
    for (int i = 0; i < 800; ++i)
        text += "Line " + std::to_string(i) + "\tof a letter sent by fax to many recipients at once.\n";
    return text;
}

// The sizes agree with hundredths of an inch: 848 at 204 dpi is 1729.9 dots and 1122 at 196 dpi is
// 2199.1, the 1730 x 2199 page of the GraphicsMagick run. The margin of 25 comes to 51 dots, the x
// where that run starts its lines. Change these values and that run together, or the two no longer
// draw the same page.
TextPageParams StandardText()
{
    TextPageParams p;
    p.pageWidth = 848;
    p.pageHeight = 1122;
    p.xMargin = 25;
    p.yMargin = 25;
    p.fontFace = "DejaVu Sans";
    p.fontPoints = 10;
    p.xDpi = 204;
    p.yDpi = 196;
    return p;
}

void Group4EncodeOurs(benchmark::State& state)
{
    const PageImage page = FaxPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(TiffEncodeToMemory(page, TiffCompression::Group4, FillOrder::MsbFirst));
}
BENCHMARK(Group4EncodeOurs)->Unit(benchmark::kMillisecond);

void Group4EncodeGraphicsMagick(benchmark::State& state)
{
    Magick::Image image = ToMagick(FaxPage());
    // Reduced to two levels before the loop, so the timed part is the coding and not the
    // conversion from RGB.
    image.type(Magick::BilevelType);
    for (auto _ : state) {
        // Magick images share their pixels until one is changed, so this copy is cheap and the
        // settings below leave the source image as it was.
        Magick::Image copy = image;
        copy.magick("TIFF");
        copy.compressType(Magick::Group4Compression);
        Magick::Blob blob;
        copy.write(&blob);
        benchmark::DoNotOptimize(blob.length());
    }
}
BENCHMARK(Group4EncodeGraphicsMagick)->Unit(benchmark::kMillisecond);

void Group4DecodeOurs(benchmark::State& state)
{
    // Encoded once before the loop; only the decoding is timed.
    const std::vector<std::uint8_t> tiff = TiffEncodeToMemory(FaxPage(), TiffCompression::Group4, FillOrder::MsbFirst);
    for (auto _ : state)
        benchmark::DoNotOptimize(TiffDecodeFromMemory(tiff.data(), tiff.size(), 0));
}
BENCHMARK(Group4DecodeOurs)->Unit(benchmark::kMillisecond);

void Group4DecodeGraphicsMagick(benchmark::State& state)
{
    // The bytes come from our own encoder here too, so both decoders work on the same data.
    const std::vector<std::uint8_t> tiff = TiffEncodeToMemory(FaxPage(), TiffCompression::Group4, FillOrder::MsbFirst);
    const Magick::Blob blob(tiff.data(), tiff.size());
    for (auto _ : state) {
        Magick::Image image;
        image.read(blob);
        benchmark::DoNotOptimize(image.columns());
    }
}
BENCHMARK(Group4DecodeGraphicsMagick)->Unit(benchmark::kMillisecond);

void FloydToBilevelOurs(benchmark::State& state)
{
    const PageImage page = ColourPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(DitherFloyd(page, 1));
}
BENCHMARK(FloydToBilevelOurs)->Unit(benchmark::kMillisecond);

void FloydToBilevelGraphicsMagick(benchmark::State& state)
{
    const Magick::Image image = ToMagick(ColourPage());
    for (auto _ : state) {
        // quantize changes the image in place, so each pass needs a copy that is still undithered.
        // Two colours in the grey colour space, with dithering on, give the counterpart of our
        // 1-bit result.
        Magick::Image copy = image;
        copy.quantizeColorSpace(Magick::GRAYColorspace);
        copy.quantizeColors(2);
        copy.quantizeDither(true);
        copy.quantize();
        benchmark::DoNotOptimize(copy.columns());
    }
}
BENCHMARK(FloydToBilevelGraphicsMagick)->Unit(benchmark::kMillisecond);

void ColourScanToFineFaxPage(benchmark::State& state)
{
    PageImage page = ColourPage();
    page.SetDpi(300, 300);
    for (auto _ : state)
        benchmark::DoNotOptimize(ToFaxPage(page, FaxForm::Fine));
}
BENCHMARK(ColourScanToFineFaxPage)->Unit(benchmark::kMillisecond);

void TenTextPagesOurs(benchmark::State& state)
{
    const std::string text = TenPagesOfText();
    const TextPageParams params = StandardText();
    for (auto _ : state) {
        // A new vector for each pass, so the count below covers this pass alone. Freeing the pages
        // is part of the time.
        std::vector<PageImage> pages;
        TextRenderStatus status {};
        TextToImagesFromString(text, params, 10, pages, status);
        // The comparison holds only while both sides draw ten pages, so a change in the layout
        // that alters the count is reported as an error.
        if (pages.size() != 10)
            state.SkipWithError("not ten pages");
    }
}
BENCHMARK(TenTextPagesOurs)->Unit(benchmark::kMillisecond);

void TenTextPagesGraphicsMagick(benchmark::State& state)
{
    // The same lines, as many a page as ours holds (67), on ten 1730 x 2199 pages, thresholded to 1 bit.
    const std::string text = TenPagesOfText();
    std::vector<std::string> lines;
    // Each pass takes the text up to the next newline and starts again one past it. The loop ends
    // when find returns npos, so text after a last newline would be dropped.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The highest index used below is 9 * 67 + 66 = 669, inside the 800 lines. A larger value
    // here, or a shorter text, must keep 10 * perPage within lines.size().
    const std::size_t perPage = 67;
    for (auto _ : state) {
        for (int p = 0; p < 10; ++p) {
            Magick::Image page(Magick::Geometry(1730, 2199), Magick::Color("white"));
            // The same face that StandardText asks for by name, given here as a file, so the font
            // must be installed at this path.
            page.font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
            page.fontPointsize(10);
            page.density(Magick::Geometry(204, 196));
            std::list<Magick::Drawable> drawing;
            for (std::size_t i = 0; i < perPage; ++i)
                drawing.push_back(Magick::DrawableText(51, 60 + double(i) * 33.0, lines[std::size_t(p) * perPage + i]));
            page.draw(drawing);
            page.threshold(32768);
            benchmark::DoNotOptimize(page.columns());
        }
    }
}
BENCHMARK(TenTextPagesGraphicsMagick)->Unit(benchmark::kMillisecond);

// The Image menu's commands: the page of the argument (0 colour scan, 1 fax page).
const PageImage& CommandPage(int which)
{
    // Both pages are made on the first call, whichever is asked for, and kept until the program
    // ends. RunOurs and RunMagick fetch their page before the timed loop, so making it is never
    // measured.
    static const PageImage colour = ColourPage();
    static const PageImage fax = FaxPage();
    return which == 0 ? colour : fax;
}

// The command gets the shared page as const and must return its result as a new image, since later
// benchmarks use the same page.
void RunOurs(benchmark::State& state, const std::function<PageImage(const PageImage&)>& command)
{
    const PageImage& page = CommandPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(command(page));
}

// GraphicsMagick's commands change the image they are given, so each pass works on a copy. Its
// pixels are duplicated when the command first writes to them, and that cost counts as part of the
// command.
void RunMagick(benchmark::State& state, const std::function<void(Magick::Image&)>& command)
{
    const Magick::Image image = ToMagick(CommandPage(int(state.range(0))));
    for (auto _ : state) {
        Magick::Image copy = image;
        command(copy);
        benchmark::DoNotOptimize(copy.getConstPixels(0, 0, 1, 1));
    }
}

// Makes and registers two benchmarks from one name, such as Rotate90Ours and
// Rotate90GraphicsMagick, each run on the colour scan and the fax page. The preprocessor splits
// arguments at commas that are not inside round brackets, braces giving no shelter, so a lambda
// body here cannot declare two variables in one statement. The last line has no semicolon; the use
// supplies it.
#define COMMAND_BENCHMARK(name, ours, magick)                                                                          \
    void name##Ours(benchmark::State& state)                                                                           \
    {                                                                                                                  \
        RunOurs(state, ours);                                                                                          \
    }                                                                                                                  \
    BENCHMARK(name##Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);                                              \
    void name##GraphicsMagick(benchmark::State& state)                                                                 \
    {                                                                                                                  \
        RunMagick(state, magick);                                                                                      \
    }                                                                                                                  \
    BENCHMARK(name##GraphicsMagick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)

COMMAND_BENCHMARK(
    Rotate90, [](const PageImage& p) { return Rotate90(p); }, [](Magick::Image& i) { i.rotate(90); });
// In GraphicsMagick flop mirrors left to right, while flip turns the image upside down.
COMMAND_BENCHMARK(
    FlipHorizontal, [](const PageImage& p) { return FlipHorizontal(p); }, [](Magick::Image& i) { i.flop(); });
COMMAND_BENCHMARK(
    Invert,
    [](const PageImage& p) {
        // Invert works in place, so the shared page is copied first and the copy is part of the
        // time, as it is on the GraphicsMagick side.
        PageImage copy = p.Copy();
        Invert(copy);
        return copy;
    },
    [](Magick::Image& i) { i.negate(); });
COMMAND_BENCHMARK(
    ScaleBilinear, [](const PageImage& p) { return Scale(p, ScaleMethod::Bilinear, p.Width() / 2, p.Height() / 2); },
    [](Magick::Image& i) {
        // The triangle filter is bilinear interpolation and has to be set before zoom, which uses
        // it. Both sides halve the page: 2550 x 3300 becomes 1275 x 1650.
        i.filterType(Magick::TriangleFilter);
        i.zoom(Magick::Geometry(i.columns() / 2, i.rows() / 2));
    });
COMMAND_BENCHMARK(
    OrderedDither, [](const PageImage& p) { return Halftone(p, HalftoneMethod::OrderedDither, 0); },
    [](Magick::Image& i) { i.randomThreshold(Magick::Geometry(4, 4)); });
COMMAND_BENCHMARK(
    FloydSteinberg, [](const PageImage& p) { return DitherFloyd(p, 1); },
    [](Magick::Image& i) {
        i.quantizeColorSpace(Magick::GRAYColorspace);
        i.quantizeColors(2);
        i.quantizeDither(true);
        i.quantize();
    });
COMMAND_BENCHMARK(
    BrightnessContrast, [](const PageImage& p) { return BrightnessContrast(p, 20, 20); },
    [](Magick::Image& i) {
        // The arguments are percentages for brightness, saturation and hue, so 120, 100, 100
        // raises brightness alone. With one step of contrast this is similar work to ours, not the
        // same arithmetic.
        i.modulate(120, 100, 100);
        i.contrast(1);
    });

// No GraphicsMagick counterpart: deskew and the conversion to a fax page.
void DeskewOurs(benchmark::State& state)
{
    RunOurs(state, [](const PageImage& p) { return Deskew(p, true, true); });
}
BENCHMARK(DeskewOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ConvertToStandardOurs(benchmark::State& state)
{
    RunOurs(state, [](const PageImage& p) { return ToFaxPage(p, FaxForm::Standard); });
}
BENCHMARK(ConvertToStandardOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Saving page 10 of a 20-page Group 4 fax file: the other 19 pages are copied as they are.
void ReplacePageOfTwentyPageFile(benchmark::State& state)
{
    // The file is built by appending, so the process id in the name keeps two runs from adding
    // pages to one file.
    const std::string path
        = std::filesystem::temp_directory_path() / ("bench-twenty-" + std::to_string(getpid()) + ".tif");
    const PageImage page = FaxPage();
    for (int i = 0; i < 20; ++i)
        TiffAppendPage(path, page, TiffCompression::Group4);
    // The page index counts from 0, so 9 is the tenth page. Each pass rewrites the file left by
    // the one before, which still has twenty pages.
    for (auto _ : state)
        benchmark::DoNotOptimize(TiffWritePage(path, page, TiffCompression::Group4, FillOrder::MsbFirst, 9));
    std::filesystem::remove(path);
}
BENCHMARK(ReplacePageOfTwentyPageFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // The library must be initialised before any image is made. The BENCHMARK lines only register
    // functions, so the first Magick image appears in RunSpecifiedBenchmarks, after this call.
    Magick::InitializeMagick(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
