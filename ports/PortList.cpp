/*
 * Walks the port table under its lock, so slots that change under the same lock stay put during
 * the walk.
 */
#include "ports/PortList.h"

#include <mutex>

#include "outside/faxline/Calyx.h"
#include "shell/CBroadcastApp.h"

std::vector<PortListEntry> OpenPortEntries(bool includeClosed)
{
    std::vector<PortListEntry> entries;
    std::lock_guard lock(theApp.m_PortTableLock);
    for (int s = 0; s < kPortTableSize; ++s) {
        TCCommPure* port = theApp.m_pPorts[s];
        if (!port || (!includeClosed && IsPortOpen(port) == 0))
            continue;
        TSSessionParameters session;
        CalyxGetSessionParameters(port, &session);
        // Skipped slots make the list position differ from the slot: ports in slots 0 and 3 are
        // entries 0 and 1.
        entries.push_back({ std::string(session.portName) + ":" + session.lineText + "." + session.stateText, s });
    }
    return entries;
}

bool AnyPortInTable()
{
    std::lock_guard lock(theApp.m_PortTableLock);
    for (TCCommPure* port : theApp.m_pPorts)
        if (port)
            return true;
    return false;
}
