/*
 * Adapts a ContactsModel to Qt's table interface in both directions: views read through the const
 * methods, and the model's observer calls become the Qt signals that keep views in step.
 */
#pragma once

#include <QAbstractTableModel>

#include "lists/ContactsFeedback.h"

class ContactsModel;

// The contacts model's rows and columns for a table view; rows change as the model says.
class ContactsTableModel : public QAbstractTableModel, public ContactRowsObserver {
    Q_OBJECT
public:
    ContactsTableModel(ContactsModel& contacts, QObject* parent);
    ~ContactsTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Qt needs each begin call before the rows change and its end call after; inserting at row 3
    // announces the range 3 to 3.
    void BeforeInsert(int row) override { beginInsertRows({}, row, row); }
    void AfterInsert() override { endInsertRows(); }
    void BeforeRemove(int row) override { beginRemoveRows({}, row, row); }
    void AfterRemove() override { endRemoveRows(); }
    void BeforeReset() override { beginResetModel(); }
    void AfterReset() override { endResetModel(); }
    void RowChanged(int row) override;

private:
    // Not owned, and still used by the destructor.
    ContactsModel& m_contacts;
};
