/*
 * Serves a ContactsModel to Qt views without keeping a copy: counts, cells and headers are fetched
 * from it on each request. While it lives, it is registered as the model's observer.
 */
#include "lists/ui/ContactsTableModel.h"

#include "lists/ContactsModel.h"

ContactsTableModel::ContactsTableModel(ContactsModel& contacts, QObject* parent)
    : QAbstractTableModel(parent)
    , m_contacts(contacts)
{
    m_contacts.SetObserver(this);
}

ContactsTableModel::~ContactsTableModel()
{
    // The contacts model outlives this object and would otherwise keep calling a destroyed
    // observer.
    m_contacts.SetObserver(nullptr);
}

int ContactsTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_contacts.RowCount();
}

int ContactsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ContactColumns(m_contacts.Kind()).size());
}

QVariant ContactsTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    std::string_view text = m_contacts.Cell(index.row(), index.column());
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVariant ContactsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(ContactColumns(m_contacts.Kind())[size_t(section)].header);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void ContactsTableModel::RowChanged(int row)
{
    // Covers the whole row, from column 0 to the last one, so every cell is repainted.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
