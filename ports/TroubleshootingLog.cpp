/*
 * Keeps a bounded list of text lines behind one mutex and tells a listener about each change.
 * AddLine and Clear change the list under the lock, release it and then call Notify, which copies
 * the listener under the lock and calls the copy outside it. A listener can therefore call Lines
 * or Selection without deadlocking on the mutex, which is not recursive.
 */
#include "ports/TroubleshootingLog.h"

#include <cstdio>

#include "outside/platform/SafeFile.h"

std::string TroubleshootingLog::FormatLine(std::time_t when, const std::string& portName, const std::string& text)
{
    std::tm local {};
    localtime_r(&when, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    std::string line = stamp;
    line += "  ";
    if (!portName.empty())
        line += portName + ": ";
    for (char c : text)
        line += (c == '\r' || c == '\n') ? ' ' : c;
    return line;
}

void TroubleshootingLog::AddLine(std::string line)
{
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
        if (m_lines.size() > kMaxLines) {
            for (size_t i = 0; i < kDropped; ++i)
                m_lines.pop_front();
            m_selection = static_cast<int>(m_lines.size()) - 1;
        }
    }
    Notify();
}

void TroubleshootingLog::Clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_selection = -1;
    }
    Notify();
}

std::vector<std::string> TroubleshootingLog::Lines() const
{
    std::lock_guard lock(m_mutex);
    return { m_lines.begin(), m_lines.end() };
}

int TroubleshootingLog::Selection() const
{
    std::lock_guard lock(m_mutex);
    return m_selection;
}

bool TroubleshootingLog::SaveTo(const std::string& path) const
{
    std::string content;
    // Lines returns a copy, so the lock is not held during the file write.
    for (const std::string& line : Lines())
        content += line + "\r\n";
    return files::ReplaceFileContents(path, content);
}

void TroubleshootingLog::SetListener(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void TroubleshootingLog::Notify()
{
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener)
        listener();
}
