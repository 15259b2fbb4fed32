/*
 * Keeps the one printer the program prints on and lets the operator change it by way of a copy,
 * which takes its place only when the dialog was accepted and the printer is valid.
 */
#include "shell/ui/PrinterSetup.h"

#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace {

// Made at the first call and not at program start, because a QPrinter needs the application object
// to exist.
std::unique_ptr<QPrinter>& Chosen()
{
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return printer;
}

} // namespace

QPrinter* ChosenPrinter()
{
    return Chosen().get();
}

void OnPrintSetup(QWidget* parent)
{
    // The dialog edits a copy, so that a printer that turns out unusable changes nothing.
    auto candidate = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog opens with the present choice; settings not copied here start at their defaults.
    candidate->setPrinterName(Chosen()->printerName());
    candidate->setPageLayout(Chosen()->pageLayout());
    candidate->setCopyCount(Chosen()->copyCount());
    candidate->setColorMode(Chosen()->colorMode());
    QPrintDialog dialog(candidate.get(), parent);
    dialog.setObjectName(QStringLiteral("printSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted || !candidate->isValid())
        return;
    // This destroys the former printer, so a pointer from an earlier ChosenPrinter call must not
    // be used after it.
    Chosen() = std::move(candidate);
}
