#pragma once

#include "outside/faxline/modem/AtChannel.h"

// Termination statuses (the fax layer's TETerminationStatus values) for what a class 1
// modem and the T.30 engine report.
namespace modemstatus {

// The modem's answer to the dial command; 0 when a fax answered (CONNECT).
int FromDialResult(AtChannel::Result result);

// The T.30 completion code of a call that reached the fax phase. pagesConfirmed and
// totalPages tell a lost reply to MPS from one to EOP.
int FromT30Completion(int completion, int pagesConfirmed, int totalPages);

} // namespace modemstatus
