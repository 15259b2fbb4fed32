#pragma once

#include <string>

#include "outside/platform/SafeFile.h"

// Replaces a kept file, so a reader (or a restart after a crash) finds the old or the new
// content, never none.
using files::ReplaceFileContents;

// Appends bytes to a file, creating it when missing; false when it cannot be opened or written.
bool AppendToFile(const std::string& path, const std::string& bytes);

// The whole file, or nothing when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Copies a file, refusing to overwrite one that exists; the copy is whole and on disk when it
// stands under its name.
bool CopyFileNew(const std::string& from, const std::string& to);

bool FileExists(const std::string& path);

// Creates a new folder; a name already taken gets "_2", "_3" ... Returns the folder made, or
// "" when none could be made.
std::string MakeUniqueFolder(const std::string& base);
