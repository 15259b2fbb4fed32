// The fax printer against the tools run by hand: a 10-page PDF and a 3-page word-processor
// document into fax pages, in each mode. The "ByHand" runs are the same conversions typed as
// the tools' own commands (soffice --convert-to pdf, then gs onto the same 1728-dot page), so
// the difference is our overhead (profile, spool folder, group file).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "outside/faxprinter/FaxPrinter.h"

namespace fs = std::filesystem;

namespace {

// The documents and the jobs, removed when the benchmark ends.
struct WorkFolder {
    fs::path path = fs::temp_directory_path() / ("bench_faxprinter_" + std::to_string(::getpid()));
    WorkFolder() { fs::create_directories(path); }
    ~WorkFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

const fs::path& Folder()
{
    static const WorkFolder folder;
    return folder.path;
}

int Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The two documents, made once: ten PostScript pages through ps2pdf, and three pages of HTML
// with page breaks saved by LibreOffice as a .docx.
const std::string& Document(int which)
{
    static const std::string pdf = [] {
        const fs::path ps = Folder() / "ten.ps";
        std::ofstream out(ps);
        out << "%!PS\n/Helvetica findfont 24 scalefont setfont\n";
        for (int page = 1; page <= 10; ++page) {
            for (int line = 0; line < 30; ++line)
                out << "72 " << 760 - 22 * line << " moveto (Page " << page << ", line " << line
                    << ": the quick brown fox jumps over the lazy dog) show\n";
            out << "showpage\n";
        }
        out.close();
        Run("ps2pdf " + ps.string() + " " + (Folder() / "ten.pdf").string());
        return (Folder() / "ten.pdf").string();
    }();
    static const std::string docx = [] {
        const fs::path html = Folder() / "three.html";
        std::ofstream out(html);
        out << "<html><body>";
        for (int page = 1; page <= 3; ++page) {
            out << "<h1 style='page-break-before:" << (page > 1 ? "always" : "auto") << "'>Page " << page << "</h1>";
            for (int p = 0; p < 12; ++p)
                out << "<p>A paragraph of a letter, long enough to fill a line or two of the page.</p>";
        }
        out << "</body></html>";
        out.close();
        Run("cd " + Folder().string() + " && soffice -env:UserInstallation=file://" + (Folder() / "make").string()
            + " --headless --convert-to docx:'MS Word 2007 XML' three.html");
        return (Folder() / "three.docx").string();
    }();
    return which == 0 ? pdf : docx;
}

void FaxPrinter(benchmark::State& state)
{
    const std::string& document = Document(int(state.range(0)));
    const int mode = int(state.range(1));
    const FaxPrinterSettings settings { (Folder() / "spool").string() };
    for (auto _ : state) {
        FaxPrinterJob job;
        std::string why;
        if (!PrintToFaxPages(document, mode, settings, &job, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        fs::remove_all(job.folder);
    }
}

void ByHand(benchmark::State& state)
{
    const bool office = state.range(0) == 1;
    const FaxPageMode mode = FaxPageModeOf(int(state.range(1)));
    const fs::path out = Folder() / "hand";
    for (auto _ : state) {
        fs::create_directories(out);
        std::string pdf = Document(0);
        if (office) {
            Run("soffice -env:UserInstallation=file://" + (out / "profile").string()
                + " --headless --convert-to pdf --outdir " + out.string() + " " + Document(1));
            pdf = (out / "three.pdf").string();
        }
        const std::string device = mode.colour ? "-sDEVICE=jpeg -sOutputFile=" + (out / "p%03d.jpg").string()
                                               : "-sDEVICE=tiffg4 -sOutputFile=" + (out / "pages.tif").string();
        if (Run("gs -q -dSAFER -dBATCH -dNOPAUSE " + device + " -r" + std::to_string(mode.xDpi) + "x"
                + std::to_string(mode.yDpi) + " -dDEVICEWIDTHPOINTS=" + std::to_string(1728.0 * 72 / mode.xDpi)
                + " -dDEVICEHEIGHTPOINTS=841.89 -dFIXEDMEDIA -dPDFFitPage -dJPEGQ=85 " + pdf)
            != 0) {
            state.SkipWithError("gs failed");
            return;
        }
        fs::remove_all(out);
    }
}

// Documents: 0 the 10-page PDF, 1 the 3-page .docx; modes 1 standard, 2 fine, 3 colour.
void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "docx", "mode" })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    for (int document : { 0, 1 })
        for (int mode : { 1, 2, 3 })
            b->Args({ document, mode });
}

BENCHMARK(FaxPrinter)->Apply(Cases);
BENCHMARK(ByHand)->Apply(Cases);

} // namespace

BENCHMARK_MAIN();
