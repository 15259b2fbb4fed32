// The board functions. No board driver exists on this system: the built-in back end reports
// no board of any kind, so every count is 0, every test fails and every open returns null.
#include <mutex>

#include "outside/faxline/BoardLines.h"
#include "outside/faxline/Calyx.h"

namespace {

// The tests report failure without touching the caller's record, and the two setters discard their
// values.
class NoBoards : public BoardBackend {
public:
    const unsigned char* ChannelInfo() override { return nullptr; }
    int BrooktroutChannelFree(int) override { return 0; }
    int TestBrooktrout(const char*, PortTestInfo*) override { return FAXERR_MODEM_TEST_FAILED; }
    int GammaLinkChannelCount() override { return 0; }
    int GammaLinkChannelFree(int) override { return 0; }
    int GammaLinkNeedsConfig() override { return 0; }
    int TestGammaLink(const char*, PortTestInfo*, const char*) override { return FAXERR_MODEM_TEST_FAILED; }
    int DialogicBoards() override { return 0; }
    int DialogicChannels(int) override { return 0; }
    int DialogicChannelFree(int, int) override { return 0; }
    int TestDialogic(const char*, PortTestInfo*) override { return FAXERR_MODEM_TEST_FAILED; }
    int NmsBoards() override { return 0; }
    int NmsChannels(int) override { return 0; }
    int NmsChannelFree(int, int) override { return 0; }
    int TestNms(const char*, PortTestInfo*) override { return FAXERR_MODEM_TEST_FAILED; }
    void SetNmsProtocol(const std::string&) override { }
    void SetNmsDidDigits(int) override { }
    int BicomBoards() override { return 0; }
    int CommetrexChannels() override { return 0; }
    std::unique_ptr<FaxLine> OpenBrooktrout(const char*, const char*) override { return nullptr; }
    std::unique_ptr<FaxLine> OpenChannel(const char*, const char*, int) override { return nullptr; }
};

// Guards both the pointer and the back end behind it; calls into a back end run one at a time.
std::mutex g_mutex;
// Never null: it starts as NoBoards, and InstallBoardBackend() turns a null argument into NoBoards
// again. WithBoards() dereferences it without a test for that reason.
std::unique_ptr<BoardBackend> g_boards = std::make_unique<NoBoards>();

// Runs the call with the lock held and returns its result. The mutex is not recursive, so a back
// end must not call the functions of this file from inside one of its methods; it would wait for
// itself.
template <typename Call> auto WithBoards(Call call)
{
    std::lock_guard lock(g_mutex);
    return call(*g_boards);
}

// Shared check of the test functions, made before the lock is taken.
bool MissingRecord(const PortTestInfo* info)
{
    return info == nullptr;
}

} // namespace

// Takes ownership; null restores the built-in back end. The lock makes the exchange wait for a
// running call, so the old back end is not destroyed while in use.
void InstallBoardBackend(std::unique_ptr<BoardBackend> backend)
{
    std::lock_guard lock(g_mutex);
    g_boards = backend ? std::move(backend) : std::make_unique<NoBoards>();
}

// The caller owns the returned line and must expect null. The lock covers opening it, not its
// later use.
std::unique_ptr<FaxLine> OpenBrooktroutLine(const char* name, const char* config)
{
    return WithBoards([&](BoardBackend& b) { return b.OpenBrooktrout(name, config); });
}

// The type is handed on unchecked, so the back end decides which values it accepts.
std::unique_ptr<FaxLine> OpenChannelLine(const char* name, const char* config, int type)
{
    return WithBoards([&](BoardBackend& b) { return b.OpenChannel(name, config, type); });
}

// May be null, as it is with NoBoards. The lock covers fetching the pointer, not reading through
// it.
const unsigned char* GetChannelInfo()
{
    return WithBoards([](BoardBackend& b) { return b.ChannelInfo(); });
}
// The channel number is not range-checked here. NoBoards answers 0, not free, for any number.
int B_IsChannelFree(int c)
{
    return WithBoards([&](BoardBackend& b) { return b.BrooktroutChannelFree(c); });
}
// Only the record is checked; the name reaches the back end as given, null included.
int TestBrooktrout(const char* name, PortTestInfo* info)
{
    if (MissingRecord(info))
        return FAXERR_BAD_ARGUMENT;
    return WithBoards([&](BoardBackend& b) { return b.TestBrooktrout(name, info); });
}
// With NoBoards this is 0, so a loop over the channels does not run at all.
int CalyxGammaLinkChannelCount()
{
    return WithBoards([](BoardBackend& b) { return b.GammaLinkChannelCount(); });
}
int CalyxIsGammaLinkChannelFree(int c)
{
    return WithBoards([&](BoardBackend& b) { return b.GammaLinkChannelFree(c); });
}
int G_NeedConfig()
{
    return WithBoards([](BoardBackend& b) { return b.GammaLinkNeedsConfig(); });
}
// The configuration path is passed on unchecked, like the name; only a missing record is refused
// here.
int TestGammaLink(const char* name, PortTestInfo* info, const char* configPath)
{
    if (MissingRecord(info))
        return FAXERR_BAD_ARGUMENT;
    return WithBoards([&](BoardBackend& b) { return b.TestGammaLink(name, info, configPath); });
}
int D_GetBoardNum()
{
    return WithBoards([](BoardBackend& b) { return b.DialogicBoards(); });
}
int D_GetChannelNum(int board)
{
    return WithBoards([&](BoardBackend& b) { return b.DialogicChannels(board); });
}
// Board and channel go through in this order without a check against the two counts.
int D_IsChannelFree(int board, int c)
{
    return WithBoards([&](BoardBackend& b) { return b.DialogicChannelFree(board, c); });
}
int TestDialogic(const char* name, PortTestInfo* info)
{
    if (MissingRecord(info))
        return FAXERR_BAD_ARGUMENT;
    return WithBoards([&](BoardBackend& b) { return b.TestDialogic(name, info); });
}
int NMS_GetBoardNum()
{
    return WithBoards([](BoardBackend& b) { return b.NmsBoards(); });
}
int NMS_GetChannelNum(int board)
{
    return WithBoards([&](BoardBackend& b) { return b.NmsChannels(board); });
}
int NMS_IsChannelFree(int board, int c)
{
    return WithBoards([&](BoardBackend& b) { return b.NmsChannelFree(board, c); });
}
int TestNms(const char* name, PortTestInfo* info)
{
    if (MissingRecord(info))
        return FAXERR_BAD_ARGUMENT;
    return WithBoards([&](BoardBackend& b) { return b.TestNms(name, info); });
}
// Null is refused because the back end takes a std::string, which must not be built from a null
// pointer. A result of 0 means the code was handed over; the back end's setter reports nothing
// back.
int NMS_SetProtocol(const char* code)
{
    if (!code)
        return FAXERR_BAD_ARGUMENT;
    WithBoards([&](BoardBackend& b) {
        b.SetNmsProtocol(code);
        return 0;
    });
    return 0;
}
// Returns 0 for any number, since neither this function nor the setter's signature reports a
// refusal.
int NMS_SetDIDDigitNumber(int digits)
{
    WithBoards([&](BoardBackend& b) {
        b.SetNmsDidDigits(digits);
        return 0;
    });
    return 0;
}
int BCM_GetBoardNum()
{
    return WithBoards([](BoardBackend& b) { return b.BicomBoards(); });
}
// One count for all channels, with no board argument, unlike D_GetChannelNum() and
// NMS_GetChannelNum().
int C_GetChannelNum()
{
    return WithBoards([](BoardBackend& b) { return b.CommetrexChannels(); });
}
