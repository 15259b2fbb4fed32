#pragma once

#include <string>

// Replaces a kept file: the bytes go to "<path>.tmp", are flushed to disk and renamed over
// the old file, so a reader (or a restart after a crash) finds the old or the new content,
// never none.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);
// The two halves of it, for a caller that replaces two files one after the other: the bytes
// on disk in a new file (false, and no file, when they cannot be); then the rename over the
// old one and the folder flushed.
bool WriteNewFileSynced(const std::string& path, const std::string& bytes);
bool RenameSynced(const std::string& from, const std::string& to);

// Appends bytes to a file, creating it when missing; false when it cannot be opened or written.
bool AppendToFile(const std::string& path, const std::string& bytes);

// The whole file, or nothing when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Copies a file, refusing to overwrite one that exists; the copy is on disk when it returns.
bool CopyFileNew(const std::string& from, const std::string& to);

bool FileExists(const std::string& path);

// Creates a new folder; a name already taken gets "_2", "_3" ... Returns the folder made, or
// "" when none could be made.
std::string MakeUniqueFolder(const std::string& base);
