/*
 * Scans one page from a SANE device: it opens it, sets mode and resolution, starts, reads to the
 * end of the data and has PageOf build the image. The scan thread owns the handle and lends it to
 * ScanCancel through a WaitingForData scope around each wait and read, with the mutex guarding
 * both the lent handle and the cancelled flag. ScanOnePage drops whatever a cancelled scan
 * produced. SaneSources lists devices under the names a ScanRequest takes.
 */
#include "outside/scanner/SaneScan.h"

#include "outside/scanner/ScanPage.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace scanner {

// Lends the device to ScanCancel::Cancel while the scan thread waits for data that has begun
// to flow, and takes it back (after any sane_cancel of Cancel returned) before the scan thread
// goes on.
class WaitingForData {
public:
    WaitingForData(ScanCancel& cancel, SANE_Handle handle, bool flowing)
        : m_cancel(cancel)
    {
        std::lock_guard lock(m_cancel.m_mutex);
        if (!flowing)
            return;
        // The handle is stored and the flag read under one lock, so no cancel is lost in between:
        // an earlier one is acted on here, a later one finds the handle in Cancel.
        m_cancel.m_waiting = handle;
        if (m_cancel.m_cancelled) // came since the scan thread last looked
            sane_cancel(handle);
    }
    ~WaitingForData()
    {
        std::lock_guard lock(m_cancel.m_mutex);
        m_cancel.m_waiting = nullptr;
    }
    WaitingForData(const WaitingForData&) = delete;
    WaitingForData& operator=(const WaitingForData&) = delete;

private:
    ScanCancel& m_cancel;
};

void ScanCancel::Cancel()
{
    std::lock_guard lock(m_mutex);
    // A repeated Cancel does not call sane_cancel again. With no handle lent, just the flag is
    // set, and the scan thread finds it at its next check.
    if (m_waiting && !m_cancelled)
        sane_cancel(m_waiting);
    m_cancelled = true;
}

bool ScanCancel::IsCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void ScanCancel::Reset()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = false;
}

namespace {

ZelTwainErrorRecord Failure(const char* what, SANE_Status status)
{
    // The offset keeps SANE's codes apart from the library's own: a paper jam, status 6, becomes
    // 106 and is not taken for kTwainSourceOpenFailure, which is 6.
    return { 100 + int(status), std::string(what) + ": " + sane_strstatus(status) + "." };
}

int FindOption(SANE_Handle handle, const char* name)
{
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the search runs from 1 to count -
    // 1. Inactive or read-only options count as not found.
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (option && option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap)
            && SANE_OPTION_IS_SETTABLE(option->cap))
            return i;
    }
    return -1;
}

// The offered value nearest to dpi, in the option's own type (integer or fixed point).
SANE_Word NearestResolution(const SANE_Option_Descriptor* option, int dpi)
{
    const bool fixed = option->type == SANE_TYPE_FIXED;
    const auto toDpi = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    // Fixed point has 16 fraction bits, so 200 dpi is 200 * 65536 = 13107200. The range limits and
    // list entries are in the same form.
    const SANE_Word wanted = fixed ? SANE_FIX(dpi) : dpi;
    if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* range = option->constraint.range;
        SANE_Word value = std::clamp(wanted, range->min, range->max);
        // A quant of 0 means the range has no steps, and it must not reach the division. Steps
        // count from min, not from zero: with min 75 and quant 50, a wanted 200 gives 75 + 125 /
        // 50 * 50 = 175.
        if (range->quant > 0)
            value = range->min + (value - range->min) / range->quant * range->quant;
        return value;
    }
    if (option->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = option->constraint.word_list;
        // list[0] is the number of values, which start at index 1. On a tie the earlier one stays:
        // 150 and 250 for a wanted 200 give 150.
        SANE_Word best = list[1];
        for (int i = 1; i <= list[0]; ++i)
            if (std::abs(toDpi(list[i]) - dpi) < std::abs(toDpi(best) - dpi))
                best = list[i];
        return best;
    }
    return wanted;
}

// Resolution in dpi as the device now has it; the requested one when it does not say.
int SetResolution(SANE_Handle handle, int dpi)
{
    const int index = FindOption(handle, SANE_NAME_SCAN_RESOLUTION);
    if (index < 0)
        return dpi;
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
    if (option->type != SANE_TYPE_INT && option->type != SANE_TYPE_FIXED)
        return dpi;
    SANE_Word value = NearestResolution(option, dpi);
    // The status is not looked at, because the value read back next tells what the device really
    // uses. That value becomes the page's dpi and so decides its size.
    sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &value, nullptr);
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return dpi;
    return int(std::lround(option->type == SANE_TYPE_FIXED ? SANE_UNFIX(value) : value));
}

void SetMode(SANE_Handle handle, bool colour)
{
    const int index = FindOption(handle, SANE_NAME_SCAN_MODE);
    if (index < 0)
        return;
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
    if (option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return;
    // A device that does not list this name keeps the mode it has; PageOf goes by the parameters
    // the device reports, not by the colour asked for.
    const char* wanted = colour ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY;
    for (const SANE_String_Const* mode = option->constraint.string_list; *mode; ++mode)
        if (std::strcmp(*mode, wanted) == 0) {
            // SANE string options are exchanged in buffers of option->size bytes, so the buffer is
            // at least that large even when the name is shorter.
            std::vector<char> value(std::max<size_t>(option->size, std::strlen(wanted) + 1));
            std::strcpy(value.data(), wanted);
            sane_control_option(handle, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            return;
        }
}

// Waits until the device has data, when it offers a descriptor that tells: a backend whose
// reads fail at once (a jammed feeder) is then past its set-up when the scan is cancelled.
// Once data flows, a cancel ends the wait.
void AwaitData(int fd, const ScanCancel& cancel, bool flowing)
{
    if (fd < 0)
        return;
    pollfd ready { fd, POLLIN, 0 };
    for (;;) {
        // The wait wakes every 100 ms to look at the cancel flag. Before data flows the flag does
        // not end it.
        const int n = ::poll(&ready, 1, 100);
        // Errors end the wait as data does; the sane_read that follows gives the status.
        if (n > 0 || (n < 0 && errno != EINTR))
            return;
        if (n == 0 && flowing && cancel.IsCancelled())
            return;
    }
}

// Closed by the scan thread alone, after its last call on the device returned.
struct OpenDevice {
    SANE_Handle handle = nullptr;
    ~OpenDevice()
    {
        if (!handle)
            return;
        // Every way out of Scan passes here, so a started scan is ended before the device closes,
        // after an error too.
        sane_cancel(handle);
        sane_close(handle);
    }
};

ScanResult Scan(const ScanRequest& request, ScanCancel& cancel)
{
    ScanResult result;
    OpenDevice device;
    if (request.device.empty() || sane_open(request.device.c_str(), &device.handle) != SANE_STATUS_GOOD) {
        // Keeps the destructor from cancelling or closing a device that did not open.
        device.handle = nullptr;
        result.error = { kTwainSourceOpenFailure, "twain source open failure" };
        return result;
    }
    if (cancel.IsCancelled())
        return result;
    // Mode goes first: in SANE setting one option may change others, so the resolution is set and
    // read back after it.
    SetMode(device.handle, request.colour);
    const int dpi = SetResolution(device.handle, request.dpi);
    SANE_Status status = sane_start(device.handle);
    if (status != SANE_STATUS_GOOD) {
        result.error = Failure("The scan could not start", status);
        return result;
    }
    SANE_Parameters parameters {};
    // Asked after sane_start, since SANE promises exact parameters only once the scan has started.
    status = sane_get_parameters(device.handle, &parameters);
    if (status != SANE_STATUS_GOOD) {
        result.error = Failure("The scanner did not describe its page", status);
        return result;
    }
    SANE_Int selectFd = -1;
    // Without a descriptor AwaitData returns at once, and sane_read does the waiting.
    if (sane_get_select_fd(device.handle, &selectFd) != SANE_STATUS_GOOD)
        selectFd = -1;
    std::vector<uint8_t> data;
    std::vector<uint8_t> buffer(64 * 1024);
    // A started scan is cancelled only once its data flows (see ScanCancel).
    for (bool flowing = false;; flowing = true) {
        if (flowing && cancel.IsCancelled())
            return result;
        SANE_Int length = 0;
        {
            // The handle is lent for this block alone; the status is judged after it has been
            // taken back.
            WaitingForData waiting(cancel, device.handle, flowing);
            AwaitData(selectFd, cancel, flowing);
            status = sane_read(device.handle, buffer.data(), SANE_Int(buffer.size()), &length);
        }
        if (status == SANE_STATUS_EOF)
            break;
        // A read ended by a cancel can land here as an error too; ScanOnePage discards it.
        if (status != SANE_STATUS_GOOD) {
            result.error = Failure("Scanning failed", status);
            return result;
        }
        // Checked before the bytes are added, so data never grows past the limit, however much the
        // device sends.
        if (data.size() + size_t(length) > imaging::PageImage::kMaxPixelBytes) {
            result.error = { 100 + int(SANE_STATUS_NO_MEM), "The scanned page is too large." };
            return result;
        }
        data.insert(data.end(), buffer.begin(), buffer.begin() + length);
    }
    std::string why;
    // PageOf takes the height from the bytes received, data size over bytes per line, so the whole
    // page is gathered first.
    result.page = PageOf(parameters, data, dpi, &why);
    if (!result.page)
        result.error = { 100 + int(SANE_STATUS_INVAL), why };
    return result;
}

} // namespace

ScanResult ScanOnePage(const ScanRequest& request, ScanCancel& cancel)
{
    ScanResult result = Scan(request, cancel);
    // A cancel that comes after the last read still counts. Page and error are then both empty,
    // and Acquire reports neither.
    if (cancel.IsCancelled())
        return {};
    return result;
}

std::vector<TwainSource> SaneSources()
{
    std::vector<TwainSource> sources;
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return sources;
    // The list ends with a null pointer and belongs to SANE, so the names are copied into strings.
    for (const SANE_Device** d = devices; *d; ++d)
        sources.push_back({ (*d)->name, std::string((*d)->vendor) + " " + (*d)->model + " (" + (*d)->type + ")" });
    return sources;
}

} // namespace scanner
