// The rules the port windows run: the board channel set-up over a fake board, the port list
// of the close, abort and enable dialogs, and the port schedule's checks and keys.
#include <gtest/gtest.h>

#include <fstream>

#include "outside/faxline/Calyx.h"
#include "outside/platform/IniFile.h"
#include "ports/BoardChannels.h"
#include "ports/PortList.h"
#include "ports/PortSchedule.h"
#include "tests/ports/FakeBoard.h"
#include "tests/ports/PortsTestSupport.h"

namespace {

// Each test starts with a fresh fake that has no boards, and fills in the State before it lists or
// opens channels. The destructor body removes the fake while env is still alive, since members are
// destroyed after it.
class BoardChannelsTest : public testing::Test {
protected:
    BoardChannelsTest()
        : env("", "")
        , board(FakeBoard::Install())
    {
    }
    ~BoardChannelsTest() override { FakeBoard::Remove(); }

    // Flattens each row into one string, so a whole list is compared at once and a mismatch prints
    // readably.
    static std::vector<std::string> Names(const std::vector<BoardChannelRow>& rows)
    {
        std::vector<std::string> names;
        for (const BoardChannelRow& row : rows)
            names.push_back(
                row.name + " " + row.type + " " + (row.free ? "FREE" : "OPENED") + " " + std::to_string(row.itemValue));
        return names;
    }

    PortsFixture env;
    std::shared_ptr<FakeBoard::State> board;
};

TEST_F(BoardChannelsTest, BrooktroutListsItsChannelBytesAndCodesFollowTheRows)
{
    // The byte's position is the channel number. The rows expected below show that a 1 lists the
    // channel, the 2 is passed over and the 0 ends the list, so the last 1 never becomes Channel4.
    board->brooktroutInfo = { 1, 2, 1, 0, 1 };
    board->busy = { "Channel2" };
    board->failingTest = { "Channel0" };
    theApp.m_pBrooktroutInfo = GetChannelInfo();
    const auto rows = ListBoardChannels(BoardKind::Brooktrout, "");
    // The last number is the row's position, not the channel's: Channel2 is row 1. A failed test
    // only changes the type text; the channel is still listed and still FREE.
    EXPECT_EQ(
        Names(rows), (std::vector<std::string> { "Channel0 TEST FAILED FREE 0", "Channel2 Fake Channel2 OPENED 1" }));
    EXPECT_EQ(BoardAutoPortName(BoardKind::Brooktrout, "Channel2"), "BChannel2");

    BoardSettings settings = LoadBoardSettings(BoardKind::Brooktrout);
    EXPECT_EQ(settings.configPath, "btcall.cfg");
    settings.configPath = env.line.folder + "/btcall.cfg";
    int boxes = 0;
    // A row marked OPENED is still tried when it is selected.
    EXPECT_EQ(OpenBoardChannels(BoardKind::Brooktrout, rows, { true, true }, settings, [&] { ++boxes; }), 2);
    EXPECT_EQ(boxes, 0);
    // The code is 128 plus the row's item value, so Channel2 in row 1 gets 129, not 130.
    EXPECT_EQ(theApp.m_nPortCodes[0], 128);
    EXPECT_EQ(theApp.m_nPortCodes[1], 129);
    EXPECT_FALSE(theApp.m_bAutoOpened[0]);
    EXPECT_EQ(theApp.m_nOpenPorts, 2);
    // The board is asked for the channel by its own name, together with the path from the settings
    // and the Brooktrout type.
    EXPECT_EQ(board->opened,
        (std::vector<std::string> {
            "Channel0|" + settings.configPath + "|1", "Channel2|" + settings.configPath + "|1" }));
    // The opened lines take their name from the port code, so Channel2 is logged as BChannel1,
    // whereas the failure line further down uses the row's name.
    EXPECT_EQ(env.Lines(),
        (std::vector<std::string> { "12:00:00  BChannel0: Channel opened.", "12:00:00  BChannel1: Channel opened." }));
    EXPECT_EQ(env.refreshes, 2); // each channel's capabilities refresh the broadcast's ports

    // A second open of a channel already open is refused by the layer: logged, no box.
    EXPECT_EQ(OpenBoardChannels(BoardKind::Brooktrout, rows, { false, true }, settings, [&] { ++boxes; }), 0);
    EXPECT_EQ(env.Lines().back(), "12:00:00  Channel2: Unable to open channel.");
    EXPECT_EQ(boxes, 0);
    // The table belongs to the global application, so the slots are emptied before the fake is
    // removed.
    for (int s = 0; s < 2; ++s)
        EXPECT_TRUE(theApp.ClosePortSlot(s));
}

TEST_F(BoardChannelsTest, BrooktroutConfigurationChecks)
{
    // The upper-case extension shows that the check ignores case.
    const std::string existing = env.line.folder + "/btcall.CFG";
    std::ofstream(existing) << "config\n";
    struct Case {
        std::string path;
        const char* message;
    };
    // The cases go from an empty path through a wrong extension and a name shorter than any
    // extension to a well-formed path with no file behind it. An empty message means that the path
    // is accepted.
    const Case cases[] = {
        { "", "You have to specify the configuration file." },
        { "btcall.txt", "You have to specify a valid configuration file." },
        { "fg", "You have to specify a valid configuration file." },
        { env.line.folder + "/missing.cfg", "The configutation file does not exist." },
        { existing, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckBrooktroutConfig(c.path), c.message);
    }
    // The path that passed is kept at once.
    EXPECT_EQ(ini::ReadString(env.line.iniFile, "Brooktrout", "Config file", ""), existing);
}

TEST_F(BoardChannelsTest, DialogicFailuresShowTheBoxAndTheRestAreStillTried)
{
    // Two channels on board 1 and one on board 2. Item values run on across the boards, so
    // dxxxB2C1 gets 2.
    board->dialogicChannels = { 2, 1 };
    board->failingOpen = { "dxxxB1C2" };
    theApp.m_nDialogicBoards = D_GetBoardNum();
    const auto rows = ListBoardChannels(BoardKind::Dialogic, "");
    EXPECT_EQ(Names(rows),
        (std::vector<std::string> {
            "dxxxB1C1 Fake dxxxB1C1 FREE 0", "dxxxB1C2 Fake dxxxB1C2 FREE 1", "dxxxB2C1 Fake dxxxB2C1 FREE 2" }));
    int boxes = 0;
    // Row 0 is not selected, row 1 fails and shows the box, and row 2 still opens, hence one port
    // and one box.
    EXPECT_EQ(OpenBoardChannels(BoardKind::Dialogic, rows, { false, true, true },
                  LoadBoardSettings(BoardKind::Dialogic), [&] { ++boxes; }),
        1);
    EXPECT_EQ(boxes, 1);
    // The base 298 plus item value 2 gives 300. The failed channel uses up no slot, so the port
    // lands in slot 0.
    EXPECT_EQ(theApp.m_nPortCodes[0], 298 + 2);
    EXPECT_EQ(env.Lines(),
        (std::vector<std::string> {
            "12:00:00  dxxxB1C2: Unable to open channel.", "12:00:00  dxxx2: Channel opened." }));
    theApp.ClosePortSlot(0);
}

TEST_F(BoardChannelsTest, NmsSendsItsProtocolAndDigitsForEveryChannel)
{
    // One board, number 0, with channels 0 and 1; both numbers start from 0 in the name, unlike
    // Dialogic's.
    board->nmsChannels = { 2 };
    theApp.m_nNmsBoards = NMS_GetBoardNum();
    const auto rows = ListBoardChannels(BoardKind::Nms, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "NMS_B0CH1");
    BoardSettings settings = LoadBoardSettings(BoardKind::Nms);
    EXPECT_EQ(settings.nmsDigits, 3);
    // Protocol index 3 stands for WNK0. The 26 digits are out of range, so the board is sent 3
    // instead.
    settings.nmsProtocol = 3;
    settings.nmsDigits = 26;
    EXPECT_EQ(OpenBoardChannels(BoardKind::Nms, rows, { true, false }, settings, {}), 1);
    EXPECT_EQ(board->nmsProtocols, std::vector<std::string> { "WNK0" });
    EXPECT_EQ(board->nmsDigits, std::vector<int> { 3 });
    // The protocol is also stored in the ini under the channel's own section, so each channel can
    // keep a different one.
    EXPECT_EQ(ini::ReadString(env.line.iniFile, "NMS_B0CH0", "Protocol", ""), "WNK0");
    EXPECT_EQ(theApp.m_nPortCodes[0], 490);
    struct Digits {
        int in, out;
    };
    // Values from 1 to 25 pass unchanged; 0 and 26, just outside both ends, fall back to 3.
    for (const Digits d : { Digits { 0, 3 }, Digits { 1, 1 }, Digits { 25, 25 }, Digits { 26, 3 } })
        EXPECT_EQ(NmsDidDigits(d.in), d.out) << d.in;
    // An index below the table gives the first-choice code instead of reading out of bounds.
    EXPECT_STREQ(NmsProtocolCode(-1), "LPS0");
    theApp.ClosePortSlot(0);
}

TEST_F(BoardChannelsTest, GammaLinkPassesItsConfigurationOnlyWhenTheBoardNeedsOne)
{
    // The board does not ask for a configuration yet, so the path stays empty even though the ini
    // holds gl.cfg.
    board->gammaLinkChannels = 1;
    theApp.m_nGammaLinkChannels = CalyxGammaLinkChannelCount();
    ini::WriteString(env.line.iniFile, "GammaLink", "Config file", "gl.cfg");
    EXPECT_EQ(LoadBoardSettings(BoardKind::GammaLink).configPath, "");
    board->gammaLinkNeedsConfig = 1;
    BoardSettings settings = LoadBoardSettings(BoardKind::GammaLink);
    EXPECT_EQ(settings.configPath, "gl.cfg");
    const auto rows = ListBoardChannels(BoardKind::GammaLink, settings.configPath);
    // The channel test is given the path while the list is being built, before anything is opened.
    EXPECT_EQ(board->tested, std::vector<std::string> { "Channel0|gl.cfg" });
    // The edited path is used for the open straight away; the ini changes only with
    // SaveBoardSettings below.
    settings.configPath = "other.cfg";
    settings.header = false;
    EXPECT_EQ(OpenBoardChannels(BoardKind::GammaLink, rows, { true }, settings, {}), 1);
    EXPECT_EQ(board->opened, std::vector<std::string> { "Channel0|other.cfg|2" });
    SaveBoardSettings(BoardKind::GammaLink, settings);
    EXPECT_EQ(ini::ReadString(env.line.iniFile, "GammaLink", "Config file", ""), "other.cfg");
    // The header flag goes to the common Fax section, not to the board's own.
    EXPECT_EQ(ini::ReadInt(env.line.iniFile, "Fax", "Header", -1), 0);
    theApp.ClosePortSlot(0);
}

TEST(PortList, EntriesNameThePortItsDeviceAndItsState)
{
    // Zero dial and page times keep the simulated ports from waiting.
    PortsFixture env("Lines=3\nDialSeconds=0\nSecondsPerPage=0\n", "");
    for (int s = 0; s < 3; ++s) {
        // The ports are put into the table by hand, past the application's own opening, so the
        // open count has to be raised by hand too.
        theApp.m_pPorts[s] = ConnectPortExt(("COM" + std::to_string(s + 1)).c_str(), nullptr, nullptr);
        ASSERT_NE(theApp.m_pPorts[s], nullptr);
        ++theApp.m_nOpenPorts;
    }
    // An enable flag of 0 disables the port, which stays open and is still listed.
    ASSERT_EQ(EnableFaxPort(theApp.m_pPorts[1], 0), 0);
    // The layer closes the port but the table keeps its pointer, which is what makes a Closed
    // entry possible.
    TCCommPure* closed = theApp.m_pPorts[2];
    ASSERT_EQ(CalyxClosePort(closed), 0); // as the layer closes a port with no modem
    // The slot is added to the text to show that entries keep their table position.
    auto texts = [](bool includeClosed) {
        std::vector<std::string> out;
        for (const PortListEntry& e : OpenPortEntries(includeClosed))
            out.push_back(e.text + "@" + std::to_string(e.slot));
        return out;
    };
    EXPECT_EQ(texts(false), (std::vector<std::string> { "COM1:simulated.Idle@0", "COM2:simulated.Disabled@1" }));
    EXPECT_EQ(texts(true),
        (std::vector<std::string> { "COM1:simulated.Idle@0", "COM2:simulated.Disabled@1", "COM3:simulated.Closed@2" }));
    EXPECT_TRUE(AnyPortInTable());
    // The slot closed by the layer is cleared like the others and is still counted, so the open
    // count comes down to 0.
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(theApp.ClosePortSlot(s));
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
    EXPECT_FALSE(AnyPortInTable());
}

TEST(PortScheduleRules, ANightWindowWritesItsKeys)
{
    // No WholeWeekdays key is given, so weekdays start as whole days, while the weekend hours come
    // from the file.
    PortsFixture env("", "[Port Scheduling]\nWeekendsFromHour=7\nWeekendsToHour=9\n");
    PortScheduleForm form = ReadPortScheduleForm();
    EXPECT_TRUE(form.wholeWeekdays);
    EXPECT_EQ(form.fields[4], "7");
    // Fields 0 to 3 are the weekday from hour, from minute, to hour and to minute; fields 4 to 7
    // repeat that order for weekends.
    form.wholeWeekdays = false;
    form.fields[0] = "22";
    form.fields[1] = "00";
    form.fields[2] = "6";
    form.fields[3] = "0";
    form.fields[6] = "10"; // the weekend stays the whole day: its hours are not written
    // Field -1 means that nothing was refused.
    ASSERT_EQ(CheckPortSchedule(form).field, -1);
    WritePortSchedule(form);
    const std::string& ini = env.line.iniFile;
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WholeWeekdays", -1), 0);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekdaysFromHour", -1), 22);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekdaysFromMinute", -1), 0);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekdaysToHour", -1), 6);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekdaysToMinute", -1), 0);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WholeWeekends", -1), 1);
    // Still the 9 from the file, not the 10 in the form.
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekendsToHour", -1), 9);
    // Loaded at once: Monday noon is outside, 23:00 inside.
    EXPECT_EQ(theApp.m_PortSchedule[2], 22);
    // The window from 22:00 to 6:00 runs over midnight, so it cannot be checked as a plain from-to
    // range.
    EXPECT_EQ(theApp.IsInPortTimeWindow(), 0);
    PortsFixture::now = At(2026, 12, 21, 23, 0);
    EXPECT_EQ(theApp.IsInPortTimeWindow(), 1);

    // Whole day again: the hours stay in the ini for the next time.
    form.wholeWeekdays = true;
    // Only the whole-day flag changes the outcome here: the stored 22 survives the write and is
    // read back into the form.
    WritePortSchedule(form);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekdaysFromHour", -1), 22);
    EXPECT_EQ(ReadPortScheduleForm().fields[0], "22");
}

TEST(PortScheduleRules, TheFirstFieldOutOfRangeIsRefused)
{
    struct Case {
        int field;
        const char* text;
        int refused; // the field refused, or -1
        const char* message;
    };
    const char* hour = "You must be enter integer value between 0 and 23.";
    const char* minute = "You must be enter integer value between 0 and 59.";
    // Even fields are hours up to 23 and odd fields are minutes up to 59, so 59 passes in field 3
    // while 24 fails in field 0.
    const Case cases[] = {
        { 0, "24", 0, hour }, { 1, "60", 1, minute }, { 6, "99", 6, hour }, // a whole-day group is checked as well
        { 3, "59", -1, "" }, { 2, "-1", 2, hour }, { 2, "ab", -1, "" }, // not a number: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PortScheduleForm form;
        // With every other field at a valid 0, only the case's own text can be refused.
        form.fields.fill("0");
        form.fields[c.field] = c.text;
        const PortScheduleError error = CheckPortSchedule(form);
        EXPECT_EQ(error.field, c.refused);
        EXPECT_EQ(error.message, c.message);
    }
    // Both 70 minutes and 30 hours are out of range; the lower field number is the one reported.
    PortScheduleForm both;
    both.fields.fill("0");
    both.fields[5] = "70";
    both.fields[6] = "30";
    EXPECT_EQ(CheckPortSchedule(both).field, 5);
}

} // namespace
