#pragma once

#include <memory>

// Hands one event to the notify target, if any; without one the event is dropped at once.
// Never called while a port's own lock is held: dropping an event may run its keep-alive's
// destructor, which takes that lock.
void PostCalyxEvent(int code, void* object, std::shared_ptr<const void> keepAlive);
