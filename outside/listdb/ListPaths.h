#pragma once

#include <string>
#include <string_view>

// A file name taken from a table row is outside input: it names a file only when it is a
// plain name inside the folder (no separator, not "." or "..", no leading full stop, no
// control character).
bool IsPlainFileName(std::string_view name);

// The path itself when it exists; otherwise a file of the same folder whose name differs
// only in letter case (tables copied from systems that ignore case); otherwise the path.
std::string ResolveCaseInsensitive(const std::string& path);

bool RegularFileExists(const std::string& path);
