// Rendering one filled cover page as the broadcast does for every recipient: the sample
// template, fields filled, drawn at fax resolution and written as a CCITT TIFF.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "outside/coverpage/CpRender.h"
#include "outside/coverpage/ZelCp.h"

namespace {

// Both strings are set in main before the benchmarks run, and RenderAndSave reads them.
std::string g_template;
QString g_outFolder;

// Walks the objects with First and Next and writes back the text ones. The text goes straight into
// the buffer behind rec.pText, so snprintf is bounded by kZelCpTextBufferSize and ZelCpSetObject
// then hands the record to the page.
void FillFields(ZelCpHandle h, int recipient)
{
    ZelCpObjectRecord rec;
    for (int more = ZelCpFirstObject(h, &rec); more; more = ZelCpNextObject(h, &rec))
        if (rec.nType == kZelCpTypeText) {
            std::snprintf(rec.pText, kZelCpTextBufferSize, "Recipient %d field %d", recipient, rec.nFieldCode);
            ZelCpSetObject(h, &rec);
        }
}

// Loading, filling, saving and freeing all lie inside the timed loop, so reading the template
// counts for each recipient. The recipient number goes up with each pass, so the text drawn
// differs from one pass to the next.
void RenderAndSave(benchmark::State& state, int mode, int format, const char* name)
{
    const std::string out = (g_outFolder + QLatin1Char('/') + QLatin1String(name)).toStdString();
    int recipient = 0;
    for (auto _ : state) {
        ZelCpHandle h = ZelCpLoad(g_template.c_str());
        if (!h) {
            state.SkipWithError("template does not load");
            return;
        }
        FillFields(h, ++recipient);
        // The result is kept rather than tested here, so the handle is freed on the failure path
        // too.
        const int ok = ZelCpSaveImage(h, out.c_str(), mode, format);
        ZelCpFree(h);
        if (!ok) {
            state.SkipWithError("save failed");
            return;
        }
    }
}

void BM_CoverPageStandardTiff(benchmark::State& state)
{
    RenderAndSave(state, 0, 0, "standard.tif");
}
void BM_CoverPageFineTiff(benchmark::State& state)
{
    RenderAndSave(state, 1, 0, "fine.tif");
}
void BM_CoverPageColourJpeg(benchmark::State& state)
{
    RenderAndSave(state, 3, 3, "colour.jpg");
}
BENCHMARK(BM_CoverPageStandardTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverPageFineTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverPageColourJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform variable has to be set before this constructor reads it.
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    g_outFolder = folder.path();
    g_template = std::string(SENDWELL_SOURCE_DIR) + "/resources/coverpages/Personal_Color.CPG";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
