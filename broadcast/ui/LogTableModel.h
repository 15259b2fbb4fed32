#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "broadcast/LogTable.h"

// The rows of a log as a table: sorted by one column's text without regard to case, rows
// removed on request. Holds its texts as QStrings so that a sort of many rows compares fast.
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::array<QString, kLogTableColumns>;

    LogTableModel(const std::vector<LogTableRow>& rows, bool successLog, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Removes these rows (any order, duplicates allowed).
    void RemoveRows(const std::vector<int>& rows);

    const std::vector<Row>& Rows() const { return m_rows; }

    // The columns' widths, in the log's kind.
    static int ColumnWidth(int column, bool successLog);

private:
    std::vector<Row> m_rows;
    bool m_successLog;
};
