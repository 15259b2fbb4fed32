/*
 * Answers the fax layer's questions about boards from a State that the test shares and may change
 * at any time. Install gives the layer a fake holding one reference to that State and returns
 * another, so the test can still read what was asked after Remove. The free checks rebuild a
 * channel's name from its numbers and look it up, while tests and opens use the name they are
 * given. Both are recorded before the failing sets are consulted, so refused requests show up as
 * well.
 */
#include "tests/ports/FakeBoard.h"

#include <cstdio>

#include "shell/CBroadcastApp.h"

namespace {

// A channel that takes every fax.
class FakeChannelLine : public FaxLine {
public:
    int SetUp(const LineOptions&) override { return TS_SENT; }
    // Walks the control through dialing and session start, then counts every page as sent: a
    // three-page document gives 3.
    CallResult Send(const SendDocument& document, const LineOptions&, CallControl& control) override
    {
        control.Dialing();
        control.FaxSessionStarted();
        return { TS_SENT, TS_SENT, static_cast<int>(document.pages.size()) };
    }
    std::string DeviceText() const override { return "board"; }
};

std::string Name(const char* format, int a, int b)
{
    // The surplus b is ignored when the format holds one number: "Channel%d" with 2 and 0 gives
    // "Channel2".
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

std::shared_ptr<FakeBoard::State> FakeBoard::Install()
{
    auto state = std::make_shared<State>();
    InstallBoardBackend(std::make_unique<FakeBoard>(state));
    return state;
}

void FakeBoard::Remove()
{
    InstallBoardBackend(nullptr);
    // These counts live in the application, not in the fake, so without the reset the next test
    // would still see boards.
    theApp.m_pBrooktroutInfo = nullptr;
    theApp.m_nGammaLinkChannels = 0;
    theApp.m_nDialogicBoards = 0;
    theApp.m_nNmsBoards = 0;
}

const unsigned char* FakeBoard::ChannelInfo()
{
    // The pointer leads into the State's own vector, so it goes stale once the test reassigns that
    // vector.
    return m_state->brooktroutInfo.empty() ? nullptr : m_state->brooktroutInfo.data();
}

int FakeBoard::BrooktroutChannelFree(int channel)
{
    return Free(Name("Channel%d", channel, 0));
}

int FakeBoard::GammaLinkChannelFree(int channel)
{
    return Free(Name("Channel%d", channel, 0));
}

int FakeBoard::DialogicChannels(int board)
{
    // Boards count from 1: with { 2, 1 }, board 2 gives 1, while boards 0 and 3 give 0.
    return board >= 1 && board <= DialogicBoards() ? m_state->dialogicChannels[board - 1] : 0;
}

int FakeBoard::DialogicChannelFree(int board, int channel)
{
    return Free(Name("dxxxB%dC%d", board, channel));
}

int FakeBoard::NmsChannels(int board)
{
    return board >= 0 && board < NmsBoards() ? m_state->nmsChannels[board] : 0;
}

int FakeBoard::NmsChannelFree(int board, int channel)
{
    return Free(Name("NMS_B%dCH%d", board, channel));
}

int FakeBoard::Test(const std::string& name, const char* config, PortTestInfo* info) const
{
    m_state->tested.push_back(name + "|" + (config ? config : ""));
    if (m_state->failingTest.count(name))
        return FAXERR_MODEM_TEST_FAILED;
    std::snprintf(info->model, sizeof info->model, "Fake %s", name.c_str());
    return 0;
}

int FakeBoard::TestBrooktrout(const char* name, PortTestInfo* info)
{
    return Test(name, nullptr, info);
}
int FakeBoard::TestGammaLink(const char* name, PortTestInfo* info, const char* configPath)
{
    return Test(name, configPath, info);
}
int FakeBoard::TestDialogic(const char* name, PortTestInfo* info)
{
    return Test(name, nullptr, info);
}
int FakeBoard::TestNms(const char* name, PortTestInfo* info)
{
    return Test(name, nullptr, info);
}

std::unique_ptr<FaxLine> FakeBoard::Open(const char* name, const char* config, int type)
{
    m_state->opened.push_back(std::string(name) + "|" + (config ? config : "") + "|" + std::to_string(type));
    if (m_state->failingOpen.count(name))
        return nullptr;
    return std::make_unique<FakeChannelLine>();
}

std::unique_ptr<FaxLine> FakeBoard::OpenBrooktrout(const char* name, const char* config)
{
    return Open(name, config, BOARD_BROOKTROUT);
}

std::unique_ptr<FaxLine> FakeBoard::OpenChannel(const char* name, const char* config, int type)
{
    return Open(name, config, type);
}
