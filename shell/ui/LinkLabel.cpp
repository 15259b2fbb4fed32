/*
 * Replaces a label's plain text with one HTML link and runs a function when it is clicked.
 */
#include "shell/ui/LinkLabel.h"

void MakeLinkLabel(QLabel* label, std::function<void()> action)
{
    // Escaped because the text is read as HTML from here on, where a bare less-than sign would
    // start a tag.
    const QString text = label->text().toHtmlEscaped();
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"link\" style=\"color:#0000ff\">%1</a>").arg(text));
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label is also the receiver, so the action is dropped together with it.
    QObject::connect(label, &QLabel::linkActivated, label, [action = std::move(action)](const QString&) { action(); });
}
