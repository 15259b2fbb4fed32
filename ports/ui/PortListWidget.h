#pragma once

#include <vector>

class QListWidget;
class TCCommPure;

// The port list shared by Close Fax Port, Abort Fax and Enable/Disable Fax Port: one entry
// per occupied slot ("COM1:simulated.Idle"), the slot as the entry's data. A single-selection
// list starts with its first entry selected, a several-selection list with none.
void FillOpenPortList(QListWidget* list, bool includeClosed);

// The slots of the selected entries, in list order.
std::vector<int> SelectedPortSlots(const QListWidget* list);

// The port in a slot now (null when the slot was freed meanwhile).
TCCommPure* PortInSlot(int slot);
