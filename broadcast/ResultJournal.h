#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The record of results kept beside broadcast.log, so that a result costs one short line
// instead of a rewrite of broadcast.log. Its first line names the broadcast.log it follows
// (size and hash of its bytes); each further line holds the attempts left of one recipient
// (by its line in that broadcast.log) after a failed attempt, or "*" when the end time spent
// every attempt. Faxes that went through are in success.log. A rewrite of broadcast.log starts
// a new record, so one that names another broadcast.log is out of date and is not replayed.
struct LogFingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const LogFingerprint&) const = default;
};

LogFingerprint FingerprintOf(std::string_view bytes);
// False when the file cannot be read.
bool FingerprintFile(const std::string& path, LogFingerprint& fingerprint);

std::string ResultJournalPath(const std::string& broadcastLogPath);
std::string JournalHeader(const LogFingerprint& log);
std::string JournalEntry(int line, int attemptsLeft);
std::string JournalAllSpentEntry();

// Calls entry (line, attempts left) for each line of the record in order, line -1 for "*";
// false, with no call, when the file is missing or follows another broadcast.log.
bool ReplayJournal(
    const std::string& path, const LogFingerprint& log, const std::function<void(int line, int attemptsLeft)>& entry);
