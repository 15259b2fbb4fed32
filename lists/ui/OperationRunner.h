#pragma once

#include <functional>

#include "lists/ListOperations.h"

class DuplicateChooser;
class QProgressBar;
class QWidget;

// What a bulk operation is given: the operations, the new-list question and the duplicate
// prompt (null when the operation needs none).
using ListOperationWork = std::function<ListRun(ListOperations&, const AskNewList&, DuplicateChooser*)>;

// Runs a combine, subtract, filter or duplicate pass on a worker thread while this thread
// keeps painting its windows under the wait cursor; the operator's input waits until the run
// has ended, and the owner cannot be closed meanwhile. What the run asks of the windows (its
// messages, the progress bar, the new-list window, the duplicate prompt) is done back on
// this thread.
ListRun RunListOperation(QWidget* owner, QProgressBar* bar, DuplicateChooser* chooser, const ListOperationWork& work);
