#pragma once

class QPrinter;
class QWidget;

// The printer the program prints on (the application's chosen printer), the system's
// default until Print Setup chose another.
QPrinter* ChosenPrinter();

// Print Setup: the printer dialog (set-up only); a printer chosen there that can be printed
// on becomes the chosen printer, otherwise the chosen one stays.
void OnPrintSetup(QWidget* parent);
