#pragma once

#include <QPointer>
#include <QWidget>

#include "lists/ListStoreMessages.h"

// The list store's and the list operations' messages as message boxes over a window.
class ListMessageBoxes : public ListStoreMessages {
public:
    explicit ListMessageBoxes(QWidget* parent)
        : m_parent(parent)
    {
    }
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;

private:
    QPointer<QWidget> m_parent;
};

// A message box of the list windows; the text is the system's own.
void ShowListMessage(QWidget* parent, const std::string& text, bool stop = false);
