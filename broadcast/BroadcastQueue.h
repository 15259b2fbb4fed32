#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "broadcast/CBroadcast.h"

// The broadcasts waiting to run, in start-time order. Live entries and finished markers come
// first; the first null slot ends the list. Every change and every read of more than the
// current pointer takes QueueLock() (after a broadcast's mutex, never before it).
constexpr int kQueueSlots = 128;

extern CBroadcast* g_pBroadcastQueue[kQueueSlots];
extern int g_nCurrentPos;
extern std::atomic<CBroadcast*> g_pCurrentBroadcast;
extern CBroadcast* g_pSetupBroadcast;

// Stands where a broadcast ended or was deleted; never a broadcast.
inline CBroadcast* const kFinishedMarker = reinterpret_cast<CBroadcast*>(~std::uintptr_t(0));

std::mutex& QueueLock();

// Inserts a prepared broadcast by its start time, never in front of the current one. When
// the table is full its finished markers are compacted away; false when 127 live broadcasts
// leave no room (the caller keeps the broadcast).
bool EnqueueBroadcast(CBroadcast* b);

// Said when EnqueueBroadcast refuses a broadcast because every live slot is taken.
inline constexpr const char* kQueueFullText = "The broadcast queue is full!";

// When none is current and the program is not closing, the first live entry becomes current.
void MakeFirstQueuedCurrent();

// The end of the current broadcast: a finished marker takes its slot and the next live
// entry becomes current (not while closing), its mutex taken for the caller first.
// Returns that broadcast, or null.
CBroadcast* AdvanceQueueAfterFinish();

// What a thread needs to wait for the current broadcast without touching it after its end.
struct CurrentBroadcastRef {
    CBroadcast* broadcast = nullptr;
    std::uint64_t serial = 0;
    std::shared_ptr<BroadcastMutex> mutex;
    std::shared_ptr<ManualResetEvent> done;
};
CurrentBroadcastRef CurrentBroadcast();
// True while the broadcast of that serial is the current one.
bool IsCurrentBroadcast(std::uint64_t serial);

// Ends and deletes every queued broadcast (shut-down): their fax objects are cleared.
void FreeQueuedBroadcasts();
