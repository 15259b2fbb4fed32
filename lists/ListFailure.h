#pragma once

// Failures of the list store that leave an operation unable to go on consistently end the
// program with exit code 1, after their message and after every open table is on disk.
// Callers show their message first, then call this and return.
void EndProgramOnListFailure();

// Tests put their own handler in place of ending the process; null restores the default.
using ListFailureHandler = void (*)();
void SetListFailureHandler(ListFailureHandler handler);
