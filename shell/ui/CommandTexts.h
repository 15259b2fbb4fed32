#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// Menu text and keys of each command of the main window.
struct CommandText {
    int id;
    const char* text;
    QList<QKeySequence> keys;
};

const QList<CommandText>& CommandTexts();
QString CommandMenuText(int id);
