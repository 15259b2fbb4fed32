#pragma once

class QWidget;

// Tells the operator that the settings just chosen could not be written, and why (the last
// failed write of shell/SettingsStore.h).
void ShowSettingsNotSaved(QWidget* parent);
