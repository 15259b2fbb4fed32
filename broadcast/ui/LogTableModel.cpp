/*
 * Serves a copy of the log's rows to a table view and keeps the view in step when they are sorted
 * or removed. Sorting reorders m_rows itself and moves the persistent indexes along, while
 * removing rows resets the model. Row numbers given to RemoveRows therefore mean the present
 * order, not that of the log. The kind of log affects headings and widths, not the rows.
 */
#include "broadcast/ui/LogTableModel.h"

#include <algorithm>
#include <numeric>

namespace {

const char* const kBroadcastHeaders[kLogTableColumns] = { "Name", "Company", "Fax number", "Error", "Retries" };
const char* const kSuccessHeaders[kLogTableColumns]
    = { "Name", "Company", "Fax number", "Start Time", "Transmission Time" };
constexpr int kBroadcastWidths[kLogTableColumns] = { 110, 110, 80, 217, 50 };
constexpr int kSuccessWidths[kLogTableColumns] = { 110, 110, 80, 200, 100 };

} // namespace

LogTableModel::LogTableModel(const std::vector<LogTableRow>& rows, bool successLog, QObject* parent)
    : QAbstractTableModel(parent)
    , m_successLog(successLog)
{
    m_rows.reserve(rows.size());
    for (const LogTableRow& r : rows) {
        Row row;
        for (int c = 0; c < kLogTableColumns; ++c)
            row[c] = QString::fromStdString(r[c]);
        m_rows.push_back(std::move(row));
    }
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    // A cell has no children; rows are reported only for the invalid root index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kLogTableColumns;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_rows[size_t(index.row())][size_t(index.column())];
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1 by their present place, so the numbers do not move with a sort.
    if (orientation == Qt::Vertical)
        return section + 1;
    return QString::fromLatin1((m_successLog ? kSuccessHeaders : kBroadcastHeaders)[section]);
}

void LogTableModel::sort(int column, Qt::SortOrder)
{
    if (column < 0 || column >= kLogTableColumns)
        return;
    // Ascending always, as the operator's click on any header asks.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Each text is folded once; comparing folded texts is much cheaper than folding per compare.
    std::vector<QString> keys;
    keys.reserve(m_rows.size());
    for (const Row& row : m_rows)
        keys.push_back(row[size_t(column)].toCaseFolded());
    // Stable, so rows with equal text keep their earlier order: sorting by name and then by
    // company leaves the names ordered within each company. This is text order, so "10" comes
    // before "9".
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    // The inverse of order. Keys b, a, B give order 1, 0, 2, and old row 0 is found at new row 1.
    std::vector<int> newRowOf(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(order[i])]));
        newRowOf[size_t(order[i])] = int(i);
    }
    m_rows = std::move(sorted);
    // The selection follows its rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after.append(index(newRowOf[size_t(i.row())], i.column()));
    // Has to happen before layoutChanged, after which views use their indexes again.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LogTableModel::RemoveRows(const std::vector<int>& rows)
{
    // One flag per row makes duplicates harmless, and numbers out of range are skipped.
    std::vector<bool> removed(m_rows.size(), false);
    for (int r : rows)
        if (r >= 0 && r < rowCount())
            removed[size_t(r)] = true;
    beginResetModel();
    size_t kept = 0;
    // Closes the gaps in one pass: removing 1 and 2 from A, B, C, D moves D to place 1 and leaves
    // two rows.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!removed[i])
            m_rows[kept++] = std::move(m_rows[i]);
    m_rows.resize(kept);
    endResetModel();
}

int LogTableModel::ColumnWidth(int column, bool successLog)
{
    // The column is not checked; it must be from 0 to kLogTableColumns - 1.
    return (successLog ? kSuccessWidths : kBroadcastWidths)[column];
}
