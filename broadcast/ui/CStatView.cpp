/*
 * Draws the counts of its CStatDoc and remembers its window's place in the settings. The document
 * calls RecomputeBase or UpdateBar after a change; these bring m_scales up to date and cause a
 * repaint. paintEvent picks a font size, has LayoutStatistics turn data and scales into
 * rectangles, lines and texts, and paints them. The view keeps no counts itself, so the document
 * must exist whenever it updates or paints.
 */
#include "broadcast/ui/CStatView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "broadcast/ui/CStatDoc.h"
#include "shell/SettingsStore.h"

namespace {

constexpr const char* kSection = "Stat Window";

QColor ColourOf(std::uint32_t rgb)
{
    // Red is in the high byte of the three: 0xFF8000 gives 255, 128, 0.
    return QColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

} // namespace

CStatView::CStatView(CStatDoc* doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: no erasing first
    setMinimumSize(200, 150);
}

CStatView::~CStatView()
{
    // The frame is still whole while its children go.
    if (!parentWidget())
        return;
    const QRect r = parentWidget()->geometry();
    WriteIniInt(kSection, "Left", r.left());
    WriteIniInt(kSection, "Top", r.top());
    // Stored as left plus width, one more than QRect::right(), so that SavedPlacement() gets the
    // width back by subtraction: 10 and 480 store 490, and 490 - 10 is 480.
    WriteIniInt(kSection, "Right", r.left() + r.width());
    WriteIniInt(kSection, "Bottom", r.top() + r.height());
}

QRect CStatView::SavedPlacement()
{
    const int left = ReadIniInt(kSection, "Left", -1), top = ReadIniInt(kSection, "Top", -1);
    // With nothing stored all four values are -1, so width and height are 0, the rectangle is
    // empty and CStatDoc uses its default size.
    return QRect(left, top, ReadIniInt(kSection, "Right", -1) - left, ReadIniInt(kSection, "Bottom", -1) - top);
}

void CStatView::RecomputeBase()
{
    m_scales.RecomputeBase(m_doc->Data());
    update();
}

void CStatView::UpdateBar(int bar)
{
    if (bar >= 0)
        m_scales.Update(m_doc->Data(), bar);
    // repaint() draws at once, while update() waits for the event loop. A negative bar leaves the
    // scales alone and only redraws.
    repaint();
}

void CStatView::paintEvent(QPaintEvent*)
{
    const int w = width(), h = height();
    // The font follows the window's width, or its height when the window is wider than the
    // screen's shape.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize s = screen ? screen->size() : QSize(w, h);
    // The zero tests come first, so neither division has a zero divisor.
    const bool byWidth = s.height() == 0 || h == 0 || double(s.width()) / s.height() >= double(w) / h;
    // On a 1920 by 1080 screen an 800 by 600 window goes by width, 800 / 50 = 16 points. A 1000 by
    // 400 one goes by height: 1920 * 400 / 1080 = 711, which gives 14.
    const int points = byWidth ? w / 50 : (s.width() * h / std::max(s.height(), 1)) / 50;
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // A point is 1/72 inch, so 14 points at 96 dpi become 18 pixels. At least 1 is kept because
    // setPixelSize() needs a size above 0.
    const int pixels = std::max(1, int(points * dpi / 72.0));
    QFont normal(QStringLiteral("Arial"));
    normal.setPixelSize(pixels);
    QFont small = normal;
    small.setPixelSize(std::max(1, pixels * 3 / 5));

    const StatisticsLayout layout = LayoutStatistics(m_doc->Data(), m_scales, w, h, pixels);
    QPainter painter(this);
    // Painted in this order because later shapes cover earlier ones: fills, frames, lines, then
    // texts.
    for (const StatRect& r : layout.fills)
        painter.fillRect(r.x, r.y, r.w, r.h, ColourOf(r.rgb));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect() cover one pixel more than the given width and height, so 1
    // is taken off to stay inside the rectangle.
    for (const StatRect& r : layout.frames)
        painter.drawRect(r.x, r.y, std::max(r.w - 1, 0), std::max(r.h - 1, 0));
    for (const StatLine& l : layout.lines)
        painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    for (const StatText& t : layout.texts) {
        painter.setFont(t.small ? small : normal);
        painter.setPen(ColourOf(t.rgb));
        const int flags = Qt::TextDontClip | Qt::AlignVCenter | (t.rightAligned ? Qt::AlignRight : Qt::AlignHCenter);
        painter.drawText(QRect(t.x, t.y, t.w, t.h), flags, QString::fromStdString(t.text));
    }
}
