/*
 * Lets the user pick a line width from a list that draws each width as a real line. The
 * constructor fills the list and stores each width twice, as item text and as user data: the
 * delegate paints from the user data, accept reads the text back. OK and a double click both end
 * in accept.
 */
#include "imaging/ui/CDlgLineWidth.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "ui_CDlgLineWidth.h"

namespace {
// Sets both the number of items and the row height, so a longer list also gets rows tall enough
// for its thickest line: 10 gives at least 22 pixels.
constexpr int kWidestLine = 10;

// Each item is a line of its width with the width written over it; the selected one in green.
class LineWidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? QColor(0, 255, 0) : option.palette.base().color());
        const int width = index.data(Qt::UserRole).toInt();
        if (width != 0 && width != -1) {
            const int y = option.rect.center().y();
            // Width 5 around centre row 50 starts at 48 and fills rows 48 to 52.
            painter->fillRect(QRect(option.rect.left() + 4, y - width / 2, option.rect.width() - 8, width), Qt::black);
            const QString text = QString::asprintf("%3d point ", width);
            QRect textArea = painter->fontMetrics().boundingRect(text).adjusted(-2, 0, 2, 0);
            textArea.moveCenter(option.rect.center());
            // Clears a gap in the line behind the text, since both are black.
            painter->fillRect(textArea, selected ? QColor(0, 255, 0) : option.palette.base().color());
            painter->setPen(Qt::black);
            painter->drawText(option.rect, Qt::AlignCenter, text);
        }
        if (selected && (option.state & QStyle::State_HasFocus)) {
            painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
            // drawRect outlines one pixel beyond the given size, so the rectangle is shrunk to
            // stay inside the row.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(120, kWidestLine + 12));
    }
};
} // namespace

CDlgLineWidth::CDlgLineWidth(int width, QWidget* parent)
    : QDialog(parent)
    , m_nWidth(width)
    , m_ui(std::make_unique<Ui::CDlgLineWidth>())
{
    m_ui->setupUi(this);
    // The view does not own its delegate; the list as parent deletes it.
    m_ui->widthListWidget->setItemDelegate(new LineWidthDelegate(m_ui->widthListWidget));
    for (int i = 1; i <= kWidestLine; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), m_ui->widthListWidget);
        item->setData(Qt::UserRole, i);
        if (i == width)
            m_ui->widthListWidget->setCurrentItem(item);
    }
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgLineWidth::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->widthListWidget, &QListWidget::itemDoubleClicked, this, &CDlgLineWidth::accept);
}

CDlgLineWidth::~CDlgLineWidth() = default;

void CDlgLineWidth::accept()
{
    if (const QListWidgetItem* item = m_ui->widthListWidget->currentItem(); item && item->isSelected())
        m_nWidth = item->text().toInt();
    QDialog::accept();
}
