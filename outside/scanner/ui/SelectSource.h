#pragma once

class QWidget;

// The scanning library's own window for choosing the source: the sources attached now, the
// chosen one marked; OK makes the selected one the source of the next acquisitions.
void ZELTWAINSelectSource(QWidget* parent = nullptr);
