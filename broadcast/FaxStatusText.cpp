/*
 * Turns numeric results into English by searching two constant tables, one for error codes and one
 * for termination statuses. Both public functions go through Find, which answers null for an
 * unknown number, and each then supplies its own fallback: a blank, or a text with the number in
 * it. Known numbers return string literals that stay valid for the whole run. The tables are never
 * written, so threads can search them at the same time without a lock.
 */
#include "broadcast/FaxStatusText.h"

#include <cstdio>
#include <iterator>

namespace {

// One row of either table. It holds only a pointer to the words, so a caller can keep the returned
// text without keeping the row.
struct CodeText {
    // Negative in the error table and positive in the termination table, so the two sets never
    // overlap. A number still has to go to the right function: 4 is "User Abort" as a status but a
    // blank as an error code.
    int code;
    // Must not be null, because Find returns it as it is and the callers take null to mean that no
    // row was found.
    const char* text;
};

// The numbering has gaps: -34 to -39, -49 to -59, -65 and -71 to -79 have no row and end up as a
// blank. Row order does not affect the result, but a code must appear only once, because a second
// row with the same code would never be reached.
constexpr CodeText kErrorTexts[] = {
    { -20, "Not enough memory to allocate memory block." },
    { -21, "String is too long." },
    { -22, "Fax port is in use." },
    { -23, "Cannot open or create a file." },
    { -24, "Argument of a function is invalid." },
    { -25, "Capability of a fax on the other side doesn't match the specified fax." },
    { -26, "Windows call has failed." },
    { -27, "The given FAXOBJ is in the wrong format." },
    { -28, "The send queue was not created." },
    { -29, "Error during image encoding." },
    { -30, "Image type parameter is not implemented during send." },
    { -31, "Error during BFT decoding." },
    { -32, "Port was disabled during send." },
    { -33, "Port synchronization error in Win32." },
    { -40, "Error registering window class." },
    { -41, "Error creating window." },
    { -42, "Error during loading of an image." },
    { -43, "Error during scaling of image." },
    { -44, "Error during CCITT encoding." },
    { -45, "Error during CCITT decoding." },
    { -46, "Error during loading of a DLL or EXE." },
    { -47, "Error during connection." },
    { -48, "Error during creation of a fax object." },
    { -60, "Bad page number parameter." },
    { -61, "Bad file name parameter." },
    { -62, "Bad BFT data." },
    { -63, "Invalid BFT data ID." },
    { -64, "Bad BFT size parameter." },
    { -66, "Invalid image type parameter at SetImagePage()." },
    { -67, "Invalid file name parameter at SetImagePage()." },
    { -68, "Invalid memory handle parameter." },
    { -69, "Invalid Fax Port parameter." },
    { -70, "Modem test failed." },
    { -80, "File open error." },
    { -81, "File copy error." },
    { -82, "File writing error." },
    { -83, "File read error." },
    { -84, "File does not exist." },
};

// In status order, as the library numbers them.
constexpr CodeText kTerminationTexts[] = {
    { 1, "Session not terminated" },
    { 2, "Unspecified error" },
    { 3, "Ringback detect" },
    { 4, "User Abort" },
    { 5, "No carrier detected" },
    { 6, "The remote station is BUSY" },
    { 7, "Uspecified phase A error" },
    { 8, "Unspecified phase B error" },
    { 9, "No Answer" },
    { 10, "No dialtone" },
    { 11, "Remote modem cannot receive or send " },
    { 12, "Command not received" },
    { 13, "Incvalid command received" },
    { 14, "Invalid response received" },
    { 15, "DCS send 3 times without answer" },
    { 17, "DIS received 3 times" },
    { 18, "DIS not received" },
    { 19, "Failure training in 2400 bit/s" },
    { 20, "Training failure : minimum speed reached." },
    { 21, "Error in page transmission" },
    { 22, "Unspecified image format" },
    { 23, "Image conversion error" },
    { 24, "DTE to DCE data underflow" },
    { 25, "Unrecognized transparent data command" },
    { 26, "Image error line length wrong" },
    { 27, "Page length wrong" },
    { 28, "wrong compression mode" },
    { 29, "Unspecified phase D error" },
    { 30, "No response to MPS" },
    { 31, "Invalid response to MPS" },
    { 32, "No response to EOP" },
    { 33, "Invalid response to EOP" },
    { 34, "No response to EOM" },
    { 35, "Invalid response to EOM" },
    { 36, "Unable to continue after PIN or PPP" },
    { 37, "T.30 T2 timeout expected" },
    { 38, "T.30 T1 timeout expected" },
    { 39, "Missing EOL after 5 sec" },
    { 40, "Bad CRC or Frame" },
    { 41, "DCE to DTE data underflow" },
    { 42, "DCE to DTE data overflow" },
    { 43, "Remote cannot receive" },
    { 44, "Invalid remote ECM mode " },
    { 45, "Invalid remote BFT mode" },
    { 46, "Invalid remote width" },
    { 47, "Invalid remote length" },
    { 48, "Invalid remote compression " },
    { 49, "Invalid remote resolution" },
    { 51, "No transmitting document" },
    { 52, "No response to PPS" },
    { 53, "No modem on comm port" },
    { 54, "Incompatible modem" },
    { 55, "Brooktrout error." },
    { 56, "Brooktrout: File I/O error occured." },
    { 57, "Brooktrout: Bad file format." },
    { 58, "Brooktrout: Line card firmware does not support capability." },
    { 59, "Brooktrout: Channel is not in proper state." },
    { 60, "Brooktrout: Bad parameter value used." },
    { 61, "Brooktrout: Memory allocation error." },
    { 62, "Brooktrout: The channel is not in a required state." },
    { 64, "Brooktrout: No loop current detected." },
    { 65, "Brooktrout: Local phone in use." },
    { 66, "Brooktrout: Ringing detected during dialing." },
    { 67, "Brooktrout error : no wink." },
    { 68, "Confirmation tone detected." },
    { 69, "Dial tone detected; the dialing sequence did not brake dial tone." },
    { 70, "Group 2 fax machine detected. Remote fax machine is capable of sending and receiving G2 facsimiles only." },
    { 71, "Answer (probable human) detected; does not match any other expected call progress signal patterns." },
    { 72, "After dialing the number, no energy detected on the line, possible dead line." },
    { 73, "Recall dial tone detected." },
    { 74, "The remote end was ringing but did not answer." },
    { 75, "Intercept tone detected; invalid telephone number or class of service restriction." },
    { 76, "No circuit detected; end office or carrier originating failure; possible dead line." },
    { 77, "Reorder tone detected; end office or carrier originating failure." },
    { 78, "Vacant tone detected; remote originating failure; invalid telephone number." },
    { 79, "Brooktrout error : RSPREC invalid response received." },
    { 80, "Brooktrout error : DCN received in COMREC." },
    { 81, "Brooktrout error : DCN received in RSPREC." },
    { 82, "Brooktrout error : Incompatible fax formats." },
    { 83, "Brooktrout error : Invalid DMA count specified for transmitter." },
    { 84, "Brooktrout error : Binary File Transfer specified, but ECM not enabled on transmitter." },
    { 85, "Brooktrout error : Binary File Transfer specified, but not supported by receiver." },
    { 86, "Brooktrout error : No response to RR after three tries." },
    { 87, "Brooktrout error : No response to CTC, or response was not CTR." },
    { 88, "Brooktrout error : T5 time out since receiving first RNR." },
    { 89, "Brooktrout error : Do not continue with next message after receiving ERR." },
    { 90, "Brooktrout error : ERR response to EOR-EOP or EOR-PRI-EOP." },
    { 91, "Brooktrout error : RSPREC error." },
    { 92, "Brooktrout error : No response received after third try for EOR-NULL." },
    { 93, "Brooktrout error : No response received after third try for EOR-MPS." },
    { 94, "Brooktrout error : No response received after third try for EOR-EOP." },
    { 95, "Brooktrout error : No response received after third try for EOR-EOM." },
    { 96, "Brooktrout error : RSPREC error." },
    { 97, "Brooktrout error : DCN received in COMREC." },
    { 98, "Brooktrout error : DCN received in RSPREC." },
    { 99, "Brooktrout error : Invalid DMA count specified for receiver." },
    { 100, "Brooktrout error : Binary File Transfer specified, but ECM supported by receiver." },
    { 101, "Brooktrout error : RSPREC invalid response received." },
    { 102, "Brooktrout error : COMREC invalid response received." },
    { 103, "Brooktrout error : T3 time-out; no local response for remote voice interrupt." },
    { 104, "Brooktrout error : T2 time-out; no command received after responding RNR." },
    { 105, "Brooktrout error : DCN received for command received." },
    { 106, "Brooktrout error : Command receive error." },
    { 107, "Brooktrout error : Receive block count error in ECM mode." },
    { 108, "Brooktrout error : Receive page count error in ECM mode." },
    { 109, "Human answer detected" },
    { 223, "NMS error : Bad file format." },
    { 224, "NMS error : Queue too late." },
    { 225, "NMS error : Out of service." },
    { 226, "NMS error : No more licenses." },
    { 227, "NMS error : Function active." },
    { 228, "NMS error : Queue empty." },
};

// Searches from begin up to, but not including, end, and returns the text of the first row with
// this code. Both tables are short enough for a plain scan, and nothing requires them to be
// sorted.
const char* Find(const CodeText* begin, const CodeText* end, int code)
{
    // Walking by pointer lets one function serve two tables of different lengths. An empty range
    // skips the loop and gives null.
    for (const CodeText* it = begin; it != end; ++it)
        if (it->code == code)
            return it->text;
    // Null is a signal for the callers in this file only; both replace it, so neither public
    // function ever returns null.
    return nullptr;
}

} // namespace

// For example, -22 gives "Fax port is in use.", while -65 and any positive number give the blank.
// The result is a literal in all cases, so unlike the text of an unknown termination status it is
// not overwritten by a later call.
const char* FaxErrorText(int code)
{
    // Answered before the search because the table has no row for 0; without this test, success
    // would be shown as a blank.
    if (code == 0)
        return "No Error";
    // The bounds come from the array itself, so a new row is searched without a count to update.
    const char* text = Find(std::begin(kErrorTexts), std::end(kErrorTexts), code);
    // The fallback is a real string, so callers can pass the result straight to a "%s" format
    // without a null test.
    return text ? text : " ";
}

// For example, 6 gives "The remote station is BUSY", and 16, which has no row, gives "NMS error:
// 16". The numbers 50, 63 and 110 to 222 are gaps as well. Some texts occur under two statuses,
// such as 80 and 97, so a text cannot be turned back into its number; keep the number where it
// matters.
const char* TerminationStatusText(int status)
{
    // A hit returns the literal and leaves the thread's buffer untouched.
    if (const char* text = Find(std::begin(kTerminationTexts), std::end(kTerminationTexts), status))
        return text;
    // Called from the scheduler and the user-interface thread at once: one buffer per thread.
    thread_local char buffer[32];
    // The fixed words take 11 characters, the longest int another 11 and the ending zero one more:
    // 23 of the 32 bytes, so the number is never cut.
    std::snprintf(buffer, sizeof buffer, "NMS error: %d", status);
    // The buffer outlives the call because it belongs to the thread. Two unknown statuses in one
    // print statement would both show the number formatted last, so copy the first text before
    // asking for the second.
    return buffer;
}
