#pragma once

#include <string>

// The modem model files (calyx1.ini, calyx2.ini) ship in the program folder; the operator's
// edits go to a copy in the user's data folder, which is read from then on.
struct ModelFolders {
    std::string data; // the user's copies
    std::string program; // the shipped files
};

// The folders the layer was given (FaxLineSettings).
ModelFolders LineModelFolders();

// The path a bare model file name reads from: the user's copy when there is one, otherwise
// the program folder's. A path (with "/") is taken as it is.
std::string ModelFilePath(const std::string& file, const ModelFolders& folders);

// The user's copy, made from the program folder's file on first use; empty when the user
// folder is unknown or the copy cannot be written.
std::string UserModelFilePath(const std::string& file, const ModelFolders& folders);
