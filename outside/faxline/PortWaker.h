#pragma once

#include <functional>

// Runs the wake-ups of port threads on a thread of its own, in the order given, so that
// handing a fax to a port costs its caller no wake-up: a tick that starts hundreds of faxes
// would otherwise wait for each of them.
void WakeSoon(std::function<void()> wake);
