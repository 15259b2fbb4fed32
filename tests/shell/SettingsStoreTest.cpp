/*
 * Checks that settings survive a trip through the ini file named by the application object, and
 * what happens at the limits of reading and writing. Reads fall back to the given default and
 * shorten long text to fit.
 */
#include "shell/SettingsStore.h"

#include <gtest/gtest.h>

#include "shell/CBroadcastApp.h"
#include "tests/support/TestEnv.h"

namespace {

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { theApp.m_szIniFile = TestTempRoot() + "/Sendwell.ini"; }
};

TEST_F(SettingsStoreTest, MissingFileGivesDefaultsAndWritesNothing)
{
    EXPECT_EQ(ReadIniInt("Fax", "Maximum Number Of COM Ports", 8), 8);
    EXPECT_EQ(ReadIniString("StartUp", "Image File", "color broadcast sample.jpg"), "color broadcast sample.jpg");
    EXPECT_NE(::access(theApp.m_szIniFile.c_str(), F_OK), 0);
}

TEST_F(SettingsStoreTest, WritesDecimalTextAndReadsItBack)
{
    WriteIniInt("Broadcast", "Check Interval", 15);
    WriteIniInt("Broadcast", "Offset", -3);
    EXPECT_TRUE(WriteIniString("Database", "Directory", "/srv/fax db/"));
    // Section and key are found whatever their case.
    EXPECT_EQ(ReadIniInt("broadcast", "check interval", 5), 15);
    EXPECT_EQ(ReadIniInt("Broadcast", "Offset", 0), -3);
    EXPECT_EQ(ReadIniString("Database", "Directory", ""), "/srv/fax db/");
    // A line break would split the entry in the file, so the write is refused.
    EXPECT_FALSE(WriteIniString("CoverPage", "To Name", "two\nlines"));
}

TEST_F(SettingsStoreTest, StringReadsAreCutToTheBuffer)
{
    const std::string longText(300, 'a');
    ASSERT_TRUE(WriteIniString("S", "k", longText));
    // 300 characters are written, but at most 259 come back.
    EXPECT_EQ(ReadIniString("S", "k", "").size(), 259u);

    char buf[6];
    // Six bytes hold five characters and the ending null; the result counts only the characters.
    EXPECT_EQ(ReadIniStringBuf("S", "k", "", buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "aaaaa");
    EXPECT_EQ(ReadIniStringBuf("S", "missing", "dflt", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "dflt");

    // A cut inside a two-byte character drops the whole character.
    ASSERT_TRUE(WriteIniString("S", "utf8", "abcd\xC3\xA9"));
    // The text is 4 + 2 = 6 bytes, and a cut at five would leave half a character.
    EXPECT_EQ(ReadIniStringBuf("S", "utf8", "", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "abcd");
}

} // namespace
