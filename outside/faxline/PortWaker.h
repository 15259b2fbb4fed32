#pragma once

#include <condition_variable>
#include <memory>

// Wakes port threads on a thread of its own, in the order given, so that handing a fax to a
// port costs its caller no wake-up. Most wake-ups of a burst (a tick that starts hundreds of
// faxes) wait until the burst is over: ports woken during it would take the processors and
// the memory allocator from the caller, and each time it waits for them it waits long. A few
// are woken while it runs, and a burst that never pauses is woken all the same after a few
// hundredths of a second.
//
// `changed` is notified unless its owner is gone by then.
void WakeSoon(std::weak_ptr<std::condition_variable> changed);
