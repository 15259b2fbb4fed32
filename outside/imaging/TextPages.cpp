/*
 * Lays out text and draws it as 1-bit pages. The text is first split into paragraphs at line ends
 * and form feeds, and Layout wraps these into one list of lines, some marked to start a new page.
 * A second loop then takes lines from that list page by page, paints them on a grey canvas and
 * thresholds it. Measuring and drawing share the same metrics and tab rule, so a line that fitted
 * when wrapped also fits when drawn. Each failure leaves the page list empty and the status
 * Failed.
 */
#include "outside/imaging/TextPages.h"

#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"
#include "outside/platform/TextCodec.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace imaging {
namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// Runs once per process however many threads ask. ChooseFont calls it before looking up a family,
// so the added fonts are found by that lookup.
void RegisterProjectFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* file : { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                 "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf" })
            QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFolder) + QString::fromLatin1(file));
    });
}

// Sizes come in hundredths of a unit: 850 in inches at 204 dpi is 8.5 * 204 = 1734 pixels. Only
// the millimetre flag is tested, so inches apply whenever it is missing, and millimetres win if
// both are set.
double UnitsToPixels(int value, int dpi, int flags)
{
    const double inches = (flags & kTextUnitMillimetre) ? value / 100.0 / 25.4 : value / 100.0;
    return inches * dpi;
}

QFont ChooseFont(const TextPageParams& p)
{
    RegisterProjectFonts();
    const QString face = QString::fromStdString(p.fontFace.substr(0, 32));
    const QString family
        = !face.isEmpty() && QFontDatabase::hasFamily(face) ? face : QString::fromLatin1(kFallbackFamily);
    QFont font(family);
    // A point is 1/72 inch, so 10 points at 204 dpi give 28 pixels. The size follows the x
    // resolution only, because the painter's vertical scale takes care of y. Qt needs a pixel size
    // above zero, hence the minimum of 1.
    font.setPixelSize(std::max(1, int(std::lround(p.fontPoints * double(p.xDpi) / 72.0))));
    font.setItalic((p.flags & kTextItalic) != 0);
    font.setBold((p.flags & kTextBold) != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    // NoFontMerging stops Qt from borrowing missing glyphs from other fonts, which would vary from
    // machine to machine.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    return font;
}

// The text of one visual line: a run of characters with tabs still in it.
struct Line {
    QString text;
    bool pageBreakBefore = false;
};

// Positions inside the class are measured from the left margin, in x-resolution pixels. It keeps a
// reference to the metrics, which must outlive it.
class Layout {
public:
    Layout(const QFontMetricsF& metrics, double width, const std::vector<double>& stops)
        : m_metrics(metrics)
        , m_width(width)
        , m_stops(stops)
    {
        // At least 1, because NextTab divides by it.
        m_defaultTab = std::max(1.0, m_metrics.averageCharWidth() * 8);
    }

    // Next tab position after x.
    double NextTab(double x) const
    {
        // Relies on the stops being sorted in ascending order. The half pixel makes a tab typed at
        // a stop move on to the next one, even when rounding leaves x slightly short of it.
        for (double s : m_stops)
            if (s > x + 0.5)
                return s;
        // Past the last stop, tabs fall on multiples of the default width: from x = 100 with a
        // width of 80 the next is 160.
        return (std::floor(x / m_defaultTab) + 1) * m_defaultTab;
    }

    // Width of text drawn from x (tabs included), returning the end position.
    double Advance(double x, const QString& text) const
    {
        // Text between tabs is measured as one run, since kerning can make it differ from the sum
        // of its single characters.
        QString run;
        for (QChar c : text) {
            if (c == QLatin1Char('\t')) {
                x += m_metrics.horizontalAdvance(run);
                run.clear();
                x = NextTab(x);
            } else {
                run.append(c);
            }
        }
        return x + m_metrics.horizontalAdvance(run);
    }

    // Splits one paragraph into lines that fit the width.
    void Wrap(const QString& paragraph, bool pageBreak, std::vector<Line>& out) const
    {
        // A blank line still takes a row and may carry the page break.
        if (paragraph.isEmpty()) {
            out.push_back({ QString(), pageBreak });
            return;
        }
        QString line;
        int i = 0;
        const int n = int(paragraph.size());
        bool first = true;
        while (i < n) {
            // The next word with the blanks before it.
            int j = i;
            while (j < n && (paragraph[j] == QLatin1Char(' ') || paragraph[j] == QLatin1Char('\t')))
                ++j;
            while (j < n && paragraph[j] != QLatin1Char(' ') && paragraph[j] != QLatin1Char('\t'))
                ++j;
            const QString piece = paragraph.mid(i, j - i);
            // An empty line always takes this branch, so a piece too wide for any line gets broken
            // up here and is not put off for ever.
            if (Advance(0, line + piece) <= m_width || line.isEmpty()) {
                if (line.isEmpty() && Advance(0, piece) > m_width) {
                    // A word wider than the line is broken where it no longer fits.
                    int k = 1;
                    // Starts from one character, so every round uses up some text even when a
                    // single character is wider than the line. The rest of the word is tried again
                    // as a new piece.
                    while (k < piece.size() && Advance(0, piece.left(k + 1)) <= m_width)
                        ++k;
                    out.push_back({ piece.left(k), first && pageBreak });
                    first = false;
                    i += k;
                    continue;
                }
                line += piece;
                i = j;
            } else {
                // The piece that did not fit is not consumed: i still points at its start, and the
                // word opens the next line. Only the first line of a paragraph carries the page
                // break.
                out.push_back({ line, first && pageBreak });
                first = false;
                line.clear();
                // Blanks at the start of a wrapped line are dropped.
                while (i < n && paragraph[i] == QLatin1Char(' '))
                    ++i;
            }
        }
        // Nothing is left over when the blanks just dropped ended the paragraph.
        if (!line.isEmpty() || first)
            out.push_back({ line, first && pageBreak });
    }

    // Tabs are worked out relative to x0, because Wrap measured the line from 0. Text waiting in
    // run must be drawn before a tab is resolved, as only flush moves x to the end of that text.
    void Draw(QPainter& painter, double x0, double baseline, const QString& text) const
    {
        double x = x0;
        QString run;
        auto flush = [&] {
            if (!run.isEmpty()) {
                painter.drawText(QPointF(x, baseline), run);
                x += m_metrics.horizontalAdvance(run);
                run.clear();
            }
        };
        for (QChar c : text) {
            if (c == QLatin1Char('\t')) {
                flush();
                x = x0 + NextTab(x - x0);
            } else {
                run.append(c);
            }
        }
        flush();
    }

private:
    const QFontMetricsF& m_metrics;
    double m_width;
    std::vector<double> m_stops;
    double m_defaultTab = 8;
};

// Returns 0 so that callers can hand it straight back as their page count.
int Fail(TextRenderStatus& status, ImagingError code, const char* text)
{
    SetLastError(code, text);
    status = TextRenderStatus::Failed;
    return 0;
}

} // namespace

int TextToImagesFromString(const std::string& utf8, const TextPageParams& p, int maxPages,
    std::vector<PageImage>& pages, TextRenderStatus& status)
{
    pages.clear();
    // Checked first, because fonts and text painting need the application object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Fail(status, ImagingError::Unsupported, "Text pages need a QGuiApplication");
    if (maxPages <= 0 || p.xDpi < 1 || p.yDpi < 1 || p.xDpi > 1000 || p.yDpi > 1000 || p.fontPoints <= 0)
        return Fail(status, ImagingError::BadArgument, "Bad text page parameters");
    const int width = int(std::lround(UnitsToPixels(p.pageWidth, p.xDpi, p.flags)));
    const int height = int(std::lround(UnitsToPixels(p.pageHeight, p.yDpi, p.flags)));
    if (!PageImage::SizeAllowed(width, height, 8))
        return Fail(status, ImagingError::TooLarge, "Bad text page size");
    // Layout happens in x-resolution pixels in both directions; the painter squeezes the
    // vertical axis to the y resolution.
    const double squeeze = double(p.yDpi) / double(p.xDpi);
    const double xMargin = UnitsToPixels(p.xMargin, p.xDpi, p.flags);
    const double yMargin = UnitsToPixels(p.yMargin, p.xDpi, p.flags);
    // Page height in layout pixels: 11 inches at 204 x 98 dpi are 1078 real rows and 1078 * 204 /
    // 98 = 2244 logical ones.
    const double logicalHeight = height / squeeze;
    const double lineWidth = width - 2 * xMargin;
    if (lineWidth < 1 || logicalHeight - 2 * yMargin < 1)
        return Fail(status, ImagingError::BadArgument, "The margins leave no room for text");

    const QFont font = ChooseFont(p);
    const QFontMetricsF metrics(font);
    std::vector<double> stops;
    // Stops of zero or less are skipped but still count towards the 16.
    for (std::size_t i = 0; i < p.tabStops.size() && i < 16; ++i)
        if (p.tabStops[i] > 0)
            stops.push_back(UnitsToPixels(p.tabStops[i], p.xDpi, p.flags));
    std::sort(stops.begin(), stops.end());
    const Layout layout(metrics, lineWidth, stops);

    std::vector<Line> lines;
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Pairs go first; otherwise each CR LF would turn into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    bool pageBreak = false;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // Form feeds inside a line each start a new page.
        const QStringList parts = paragraph.split(QLatin1Char('\f'));
        for (qsizetype k = 0; k < parts.size(); ++k) {
            if (k > 0)
                pageBreak = true;
            // A form feed at the end of a line leaves an empty last part. Skipping it keeps
            // pageBreak set for the next paragraph, so "a\f", line end, "b" puts b at the top of
            // the new page with no blank line above it.
            if (k > 0 && parts[k].isEmpty() && k + 1 == parts.size())
                continue;
            layout.Wrap(parts[k], pageBreak, lines);
            pageBreak = false;
        }
    }
    // Blank lines and form feeds at the very end add no page of their own.
    while (!lines.empty() && lines.back().text.isEmpty())
        lines.pop_back();

    const double lineHeight = metrics.height() + UnitsToPixels(p.lineSpacing, p.xDpi, p.flags);
    // At least one line per page, so the drawing loop moves forward even when a line is taller
    // than the text area.
    const int linesPerPage = std::max(1, int((logicalHeight - 2 * yMargin) / lineHeight));
    std::size_t next = 0;
    status = TextRenderStatus::Complete;
    // The second condition gives empty text one blank page.
    while (next < lines.size() || pages.empty()) {
        // Reached only while lines remain, so text that exactly fills the last allowed page still
        // ends as Complete.
        if (int(pages.size()) == maxPages) {
            status = TextRenderStatus::PageLimit;
            break;
        }
        QImage canvas(width, height, QImage::Format_Grayscale8);
        if (canvas.isNull()) {
            pages.clear();
            return Fail(status, ImagingError::OutOfMemory, "Not enough memory for a text page");
        }
        canvas.fill(Qt::white);
        {
            // The painter must be finished before the canvas is read, hence the inner scope.
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.scale(1.0, squeeze);
            int row = 0;
            while (next < lines.size() && row < linesPerPage) {
                // A marked line already at the top of a page needs no further break; without the
                // row test it would never be drawn.
                if (lines[next].pageBreakBefore && row > 0)
                    break;
                // drawText wants the baseline, so the ascent is added to the top of the row.
                layout.Draw(painter, xMargin, yMargin + row * lineHeight + metrics.ascent(), lines[next].text);
                ++row;
                ++next;
            }
        }
        PageImage page = PageImage::Create(width, height, 1);
        if (page.IsNull()) {
            pages.clear();
            return Fail(status, ImagingError::OutOfMemory, "Not enough memory for a text page");
        }
        for (int y = 0; y < height; ++y) {
            const uchar* s = canvas.constScanLine(y);
            std::uint8_t* d = page.Row(y);
            // Starts from all zeros, so dark pixels and row padding need no writing. Light ones
            // set their bit, leftmost pixel highest: x = 10 sets 0x20 in byte 1.
            std::memset(d, 0, page.Stride());
            for (int x = 0; x < width; ++x)
                if (s[x] >= 128)
                    d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
        page.SetDpi(p.xDpi, p.yDpi);
        pages.push_back(std::move(page));
    }
    return int(pages.size());
}

// Converts the file's bytes to UTF-8 and leaves the rest to TextToImagesFromString. An unreadable
// file gives 0 pages and the status Failed.
int TextToImages(const TextPageParams& params, int maxPages, std::vector<PageImage>& pages, TextRenderStatus& status)
{
    pages.clear();
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(params.path, bytes)) {
        status = TextRenderStatus::Failed;
        return 0;
    }
    const std::string text
        = text::FromOutsideFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return TextToImagesFromString(text, params, maxPages, pages, status);
}

} // namespace imaging
