#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

// Every message box of the programs goes through here, so that a test can answer boxes in
// advance and read what was shown. In test mode no box is ever put on screen.
namespace MessageBox {

QMessageBox::StandardButton Show(QWidget* parent, const QString& text,
                                 QMessageBox::Icon icon = QMessageBox::NoIcon,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                 const QString& caption = QString());

// Caption of the boxes that name none of their own.
inline const char* kCaption = "Quillon Sendwell";

// Tests: boxes are recorded instead of shown and take the queued answers in order, or the
// default button (the first of the buttons when none is named) when the queue is empty.
void SetTestMode(bool on);
void QueueAnswer(QMessageBox::StandardButton answer);
QStringList TakeShownTexts();

} // namespace MessageBox
