#pragma once

// Words for the fax library's negative error codes and its termination statuses, as they
// appear in broadcast.log, the troubleshooting log and the port dialogs.

// 0 gives "No Error"; a code not in the table gives a single blank.
const char* FaxErrorText(int code);

// A status outside the table gives "NMS error: %d". The text of such a status is kept in a
// buffer of the calling thread, valid until that thread's next call.
const char* TerminationStatusText(int status);
