#pragma once

#include <ctime>

class TCCommPure;
class TCFaxNormal;

// The state of one recipient of a broadcast. The text fields are zero-terminated and keep
// the widths the logs and the cover page rely on.
struct BroadcastRecipient {
    char szName[32];
    char szCompany[32];
    char szFaxNumber[64]; // the number to dial, after long-distance rewriting
    char szTitle[32];
    char szDepartment[32];
    char szCity[32];
    char szState[32];
    char szPhone[64];
    char szAddress1[64];
    char szAddress2[64];
    char szZip[10];
    int bDone; // the fax reached this recipient
    int bBusy; // a fax to this recipient is in progress
    int nStatus; // 1 = not tried; >= 0 the last termination status; < 0 a fax library error
    int nAttemptsLeft; // 0 or less = given up
    std::time_t tLastStart; // start of the last attempt, 0 = none
    TCCommPure* pPort; // port of the attempt in progress
    TCFaxNormal* pFax; // fax object of the attempt in progress, owned until its result is handled
    int nGammaLinkStatus; // -1 = none
    int nIndex;
    char szOriginalNumber[64]; // as the list or the operator gave it
};

// Copies text into a recipient field, cut to fit and always terminated.
template <size_t N> void SetRecipientField(char (&field)[N], const char* text)
{
    size_t i = 0;
    for (; i + 1 < N && text[i]; ++i)
        field[i] = text[i];
    field[i] = '\0';
}
