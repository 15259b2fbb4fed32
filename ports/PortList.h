#pragma once

#include <string>
#include <vector>

// One entry of the port dialogs' list: "COM1:simulated.Idle" (the port, its device and its
// state, from the port's session record) and the PortTable slot it names.
struct PortListEntry {
    std::string text;
    int slot = -1;
};

// Every occupied slot in slot order; ports the layer no longer has open only with
// includeClosed.
std::vector<PortListEntry> OpenPortEntries(bool includeClosed);

// Whether any PortTable slot holds a port (open or not).
bool AnyPortInTable();
