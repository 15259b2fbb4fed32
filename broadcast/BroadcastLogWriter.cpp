#include "broadcast/BroadcastLogWriter.h"

#include "broadcast/FileIo.h"

BroadcastLogWriter::BroadcastLogWriter(std::string path)
    : m_path(std::move(path))
{
}

BroadcastLogWriter::~BroadcastLogWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BroadcastLogWriter::Reset(std::vector<std::string> lines)
{
    std::lock_guard lock(m_mutex);
    m_resetLines = std::move(lines);
    m_bResetPending = true;
    m_updates.clear();
    m_bHasLines = true;
}

void BroadcastLogWriter::Update(int recipient, std::string line)
{
    std::lock_guard lock(m_mutex);
    m_updates.emplace_back(recipient, std::move(line));
}

void BroadcastLogWriter::WriteAsync()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_nRequested;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

void BroadcastLogWriter::Wait()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t wanted = m_nRequested;
    m_changed.wait(lock, [&] { return m_nWritten >= wanted; });
}

bool BroadcastLogWriter::WriteNow()
{
    WriteAsync();
    Wait();
    std::lock_guard lock(m_mutex);
    return m_bLastWriteOk;
}

void BroadcastLogWriter::Run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [&] { return m_bStop || m_nWritten < m_nRequested; });
        if (m_nWritten >= m_nRequested)
            return; // stopped with nothing left to write
        const std::uint64_t request = m_nRequested;
        if (m_bResetPending) {
            m_lines = std::move(m_resetLines);
            m_resetLines.clear();
            m_bResetPending = false;
        }
        std::vector<std::pair<int, std::string>> updates;
        updates.swap(m_updates);
        lock.unlock();

        for (auto& [recipient, line] : updates)
            if (recipient >= 0 && static_cast<size_t>(recipient) < m_lines.size())
                m_lines[static_cast<size_t>(recipient)] = std::move(line);
        size_t size = 0;
        for (const std::string& line : m_lines)
            size += line.size();
        std::string bytes;
        bytes.reserve(size);
        for (const std::string& line : m_lines)
            bytes += line;
        const bool ok = ReplaceFileContents(m_path, bytes);

        lock.lock();
        m_bLastWriteOk = ok;
        m_nWritten = request;
        m_changed.notify_all();
    }
}
