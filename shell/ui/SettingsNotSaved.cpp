/*
 * Shows a warning with the store's last write failure, so call it right after the write that
 * failed.
 */
#include "shell/ui/SettingsNotSaved.h"

#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"

void ShowSettingsNotSaved(QWidget* parent)
{
    MessageBox::Show(parent,
        QStringLiteral("The settings could not be saved (%1).").arg(QString::fromStdString(LastSettingsWriteFailure())),
        QMessageBox::Warning);
}
