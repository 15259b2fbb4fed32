#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class CBroadcast;

// The operator's view of the broadcast queue and the changes made to waiting broadcasts.
// Every look and every change holds the queue lock, so the scheduler can never make a
// broadcast current while it is being deleted or moved.

struct QueuedBroadcastRow {
    std::uint64_t serial = 0; // names the broadcast without touching it
    std::string start; // "%m %d %Y %H:%M"
    std::string lists;
    bool current = false;
    std::time_t startTime = -1;
    std::time_t endTime = -1;
};

// The live entries in queue order.
std::vector<QueuedBroadcastRow> QueuedBroadcastRows();

enum class QueueEdit {
    Done,
    Active, // the broadcast is the current one
    Gone, // no longer in the queue
    NotWritten, // config.dat could not take the new times; nothing changed
};

// Takes a waiting broadcast out of the queue and deletes it with its saved entry and page
// files (its logs stay).
QueueEdit DeleteWaitingBroadcast(std::uint64_t serial);

// Gives a waiting broadcast new start and end times (end -1: none), written to its
// config.dat first so that a restart finds them, and sorts it into the queue again.
QueueEdit RescheduleWaitingBroadcast(std::uint64_t serial, std::time_t start, std::time_t end);
