#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "outside/coverpage/CpTemplate.h"
#include "outside/coverpage/ZelCp.h"

// The inside of a handle, shared by the library's engine and its windows.
struct ZelCpPictureData {
    QImage image;
};

struct ZelCpDocument {
    coverpage::CpTemplate tpl;
    QString path;
    std::vector<std::unique_ptr<char[]>> buffers; // one per object, made on first hand-over
    std::vector<std::unique_ptr<ZelCpPictureData>> adopted;
    int lastReturned = -1;
    int lastDoubleClicked = -1;
    int focused = -1; // field being typed into
    int caret = 0;
};

void ZelCpSetLastError(const QString& text);

// A handle over a template held in memory (a new template, or one being edited).
ZelCpHandle ZelCpAdopt(coverpage::CpTemplate tpl, const QString& path);
