/*
 * Formats local times and appends text to files with a single write, opening and closing the file
 * at each call.
 */
#include "outside/faxline/LogLines.h"

#include <fcntl.h>
#include <unistd.h>

std::string LocalTimeText(std::time_t when, const char* pattern)
{
    std::tm local {};
    localtime_r(&when, &local);
    char text[64];
    // n is 0 when the text does not fit, which gives an empty string.
    const size_t n = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, n);
}

bool AppendToFile(const std::string& path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}
