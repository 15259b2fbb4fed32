/*
 * Ends the process on a list failure unless a handler is set; _Exit runs no destructors, so the
 * open tables are flushed first.
 */
#include "lists/ListFailure.h"

#include <atomic>
#include <cstdlib>

#include "outside/listdb/ListDatabase.h"

namespace {
std::atomic<ListFailureHandler> g_handler { nullptr };
} // namespace

void EndProgramOnListFailure()
{
    if (ListFailureHandler handler = g_handler.load()) {
        handler();
        return;
    }
    ListDatabase_FlushAll();
    std::_Exit(1);
}

void SetListFailureHandler(ListFailureHandler handler)
{
    g_handler.store(handler);
}
