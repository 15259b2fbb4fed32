// The simulated line's outbox names: the next number after the highest one there, with no
// ceiling at six digits.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "outside/faxline/Outbox.h"
#include "tests/support/TestEnv.h"

// Calls WriteReceivedBilevel directly, without a line or driver, and compares the paths it returns
// with the expected ones. The tests cover numbering from what a folder already holds, a file put
// there between two faxes, and several threads writing into one folder. Each test uses folders of
// its own, since the names depend on the files present.
TEST(Outbox, NamesGoOnFromTheHighestNumberPastSixDigits)
{
    // In the second case fax12.tif is present, yet 8 follows 7: a number of fewer than six digits
    // does not count. The last case starts at 4294967296, which is 2 to the power of 32; cut to 32
    // bits it would be 0, and the next name would wrongly be fax000002.tif.
    struct Case {
        std::vector<std::string> present; // files in the folder before the first fax
        std::vector<std::string> expected; // names of three faxes received one after the other
    } cases[] = {
        { {}, { "fax000001.tif", "fax000002.tif", "fax000003.tif" } },
        { { "fax000007.tif", "fax000002.tif", "notes.txt", "fax12.tif" },
            { "fax000008.tif", "fax000009.tif", "fax000010.tif" } },
        { { "fax999999.tif" }, { "fax1000000.tif", "fax1000001.tif", "fax1000002.tif" } },
        { { "fax000001.tif", "fax4294967296.tif" }, { "fax4294967297.tif", "fax4294967298.tif", "fax4294967299.tif" } },
    };
    QImage page(1728, 8, QImage::Format_Mono);
    page.fill(0);
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = TestTempRoot() + "/outbox" + std::to_string(n++);
        ::mkdir(folder.c_str(), 0755);
        for (const std::string& name : c.present)
            std::ofstream(folder + "/" + name) << "x";
        // Each call leaves its file behind, so the second and third names build on the one before.
        for (const std::string& name : c.expected)
            EXPECT_EQ(WriteReceivedBilevel(folder, { page }), folder + "/" + name);
    }
}

TEST(Outbox, ANameTakenByAnotherProgramIsSteppedOver)
{
    const std::string folder = TestTempRoot() + "/outbox-shared";
    ::mkdir(folder.c_str(), 0755);
    QImage page(1728, 8, QImage::Format_Mono);
    page.fill(0);
    EXPECT_EQ(WriteReceivedBilevel(folder, { page }), folder + "/fax000001.tif");
    // This takes the very number that comes next, after the first fax was written, so counting on
    // from the last name alone would collide with it.
    std::ofstream(folder + "/fax000002.tif") << "another writer's fax";
    EXPECT_EQ(WriteReceivedBilevel(folder, { page }), folder + "/fax000003.tif");
    // Read back because the returned name alone would not show that the other file was
    // overwritten.
    std::ifstream kept(folder + "/fax000002.tif");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "another writer's fax");
}

// Faxes received on many lines at once each get a name of their own, with no number skipped.
TEST(Outbox, FaxesEndingTogetherEachKeepTheirOwnFile)
{
    const std::string folder = TestTempRoot() + "/outbox-together";
    ::mkdir(folder.c_str(), 0755);
    constexpr int kLines = 8;
    constexpr int kFaxesPerLine = 25;
    // Sized before the threads start: each one appends only to its own inner vector, so no lock is
    // needed.
    std::vector<std::vector<std::string>> names(kLines);
    std::vector<std::thread> lines;
    // The index is captured by value because the loop changes it while the threads run.
    for (int l = 0; l < kLines; ++l)
        lines.emplace_back([&, l] {
            QImage page(1728, 8, QImage::Format_Mono);
            page.fill(0);
            page.setPixel(l, 0, 1); // each line's pages differ
            for (int f = 0; f < kFaxesPerLine; ++f)
                names[l].push_back(WriteReceivedBilevel(folder, { page }));
        });
    for (std::thread& line : lines)
        line.join();
    std::set<std::string> all;
    for (const auto& ofLine : names)
        all.insert(ofLine.begin(), ofLine.end());
    char last[40];
    // 8 lines of 25 faxes make 200, so the last name is fax000200.tif.
    std::snprintf(last, sizeof last, "/fax%06d.tif", kLines * kFaxesPerLine);
    // A name given twice would shrink the set. 200 different names from 1 to 200 leave no gap, and
    // with six digits throughout the set's text order is also the number order.
    EXPECT_EQ(all.size(), size_t(kLines * kFaxesPerLine));
    EXPECT_EQ(all.count(""), 0u);
    EXPECT_EQ(*all.begin(), folder + "/fax000001.tif");
    EXPECT_EQ(*all.rbegin(), folder + last);
}
