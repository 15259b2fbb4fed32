// The header band is drawn by the simulated line with Qt's painter, which needs a GUI
// application object: this program runs with one.
#include <filesystem>

#include "tests/broadcast/SimLineTest.h"

namespace {

class HeaderTest : public SimLineTest, public testing::WithParamInterface<int> { };

// The received page carries the header band only when [Fax] Header is on.
TEST_P(HeaderTest, TheLineReceivesAHeaderOnlyWhenItIsOn)
{
    SetIni("Fax", "Header", std::to_string(GetParam()));
    SetIni("Fax", "Identification String", "SENDWELL TEST");
    OpenPorts(1);
    CBroadcast* b = MakeBroadcast(1, clock.now);
    WriteDocumentPage(b, true);
    Start(b);
    ASSERT_TRUE(TickUntil([&] { return g_pCurrentBroadcast.load() == nullptr; }, 5));
    std::string received;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/SimulatedFaxes"))
        if (entry.path().extension() == ".tif")
            received = entry.path().string();
    ASSERT_FALSE(received.empty());
    const int black = BlackPixelsInTopRows(received, 32);
    if (GetParam())
        EXPECT_GT(black, 0);
    else
        EXPECT_EQ(black, 0);
}

INSTANTIATE_TEST_SUITE_P(FaxHeader, HeaderTest, testing::Values(0, 1));

} // namespace
