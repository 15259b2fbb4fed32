#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "outside/faxline/PortBackend.h"

// A board back end for the board dialogs' tests: the channels, their test results and free
// states are set by the test, which reads back what was asked of the board. Installed into the
// fax layer while it lives; the application's board counts follow it.
class FakeBoard : public BoardBackend {
public:
    struct State {
        std::vector<unsigned char> brooktroutInfo; // empty: no Brooktrout board
        int gammaLinkChannels = 0;
        int gammaLinkNeedsConfig = 0;
        std::vector<int> dialogicChannels; // per board, boards from 1
        std::vector<int> nmsChannels; // per board, boards from 0
        std::set<std::string> busy; // channels that are not free
        std::set<std::string> failingTest; // channels whose test fails
        std::set<std::string> failingOpen; // channels that do not connect
        // What was asked.
        std::vector<std::string> opened; // "name|config|type"
        std::vector<std::string> tested; // "name|config"
        std::vector<std::string> nmsProtocols;
        std::vector<int> nmsDigits;
    };

    // Installs a fake whose state the test keeps; removes it (back to no boards) at the end.
    static std::shared_ptr<State> Install();
    static void Remove();

    explicit FakeBoard(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

    const unsigned char* ChannelInfo() override;
    int BrooktroutChannelFree(int channel) override;
    int TestBrooktrout(const char* name, PortTestInfo* info) override;
    int GammaLinkChannelCount() override { return m_state->gammaLinkChannels; }
    int GammaLinkChannelFree(int channel) override;
    int GammaLinkNeedsConfig() override { return m_state->gammaLinkNeedsConfig; }
    int TestGammaLink(const char* name, PortTestInfo* info, const char* configPath) override;
    int DialogicBoards() override { return static_cast<int>(m_state->dialogicChannels.size()); }
    int DialogicChannels(int board) override;
    int DialogicChannelFree(int board, int channel) override;
    int TestDialogic(const char* name, PortTestInfo* info) override;
    int NmsBoards() override { return static_cast<int>(m_state->nmsChannels.size()); }
    int NmsChannels(int board) override;
    int NmsChannelFree(int board, int channel) override;
    int TestNms(const char* name, PortTestInfo* info) override;
    void SetNmsProtocol(const std::string& code) override { m_state->nmsProtocols.push_back(code); }
    void SetNmsDidDigits(int digits) override { m_state->nmsDigits.push_back(digits); }
    int BicomBoards() override { return 0; }
    int CommetrexChannels() override { return 0; }
    std::unique_ptr<FaxLine> OpenBrooktrout(const char* name, const char* config) override;
    std::unique_ptr<FaxLine> OpenChannel(const char* name, const char* config, int type) override;

private:
    int Free(const std::string& name) const { return m_state->busy.count(name) ? 0 : 1; }
    int Test(const std::string& name, const char* config, PortTestInfo* info) const;
    std::unique_ptr<FaxLine> Open(const char* name, const char* config, int type);

    std::shared_ptr<State> m_state;
};
