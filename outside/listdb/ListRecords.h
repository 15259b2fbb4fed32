#pragma once

#include <cstdint>

// The records of the list tables as the callers pass them: packed, no alignment gaps, text
// zero-terminated inside its width, integers 32-bit little-endian.
#pragma pack(push, 1)

struct ContactRecord {
    char name[32];
    char company[32];
    char department[32];
    char faxNumber[64];
    char title[32];
    char phoneNumber[64];
    char address[64];
    char address2[64];
    char city[32];
    char state[32];
    char zipCode[10];
    char email[64];
    int32_t faxesSent;
    char lastDateSent[11]; // DDMMYYYY, empty when never faxed
};

struct RemoveContactRecord {
    char name[32];
    char company[32];
    char faxNumber[64];
    char dnis[32];
    char callerId[32];
    char dateRemoved[11]; // DDMMYYYY
    char timeRemoved[9]; // HHMM
    char ipAddress[16];
    char email[64];
};

struct FaxListEntry {
    char listName[101];
    char phoneBookFile[255];
    int32_t contactCount;
    char comment[256];
};

struct RemoveListEntry {
    char listName[101];
    char databaseFile[255];
    int32_t contactCount;
};

struct AssignListEntry {
    char faxListName[101];
    char removeListName[101];
};

#pragma pack(pop)

static_assert(sizeof(ContactRecord) == 537);
static_assert(sizeof(RemoveContactRecord) == 292);
static_assert(sizeof(FaxListEntry) == 616);
static_assert(sizeof(RemoveListEntry) == 360);
static_assert(sizeof(AssignListEntry) == 202);
