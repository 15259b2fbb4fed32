/*
 * Fills port lists whose entries carry their table slot, and turns the selection back into slots
 * and ports. Slots, not row numbers, identify ports, since free slots leave gaps.
 */
#include "ports/ui/PortListWidget.h"

#include <QListWidget>
#include <mutex>

#include "ports/PortList.h"
#include "shell/CBroadcastApp.h"

void FillOpenPortList(QListWidget* list, bool includeClosed)
{
    list->clear();
    for (const PortListEntry& entry : OpenPortEntries(includeClosed)) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.text), list);
        item->setData(Qt::UserRole, entry.slot);
    }
    if (list->selectionMode() == QAbstractItemView::SingleSelection && list->count() > 0)
        list->setCurrentRow(0);
    else
        list->clearSelection();
}

std::vector<int> SelectedPortSlots(const QListWidget* list)
{
    std::vector<int> slots;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            slots.push_back(list->item(i)->data(Qt::UserRole).toInt());
    return slots;
}

TCCommPure* PortInSlot(int slot)
{
    if (slot < 0 || slot >= kPortTableSize)
        return nullptr;
    // The lock covers reading the table entry only; it is released before the caller uses the
    // pointer.
    std::lock_guard lock(theApp.m_PortTableLock);
    return theApp.m_pPorts[slot];
}
