/*
 * Checks how the header lines of a fax are made: typed text and tags become a template with "%"
 * codes, a template is shown again as tags and text, and values are filled in for a recipient. A
 * typed "%" is stored as "%%". Page codes such as %c and %p stay in the expanded line. A line
 * holds at most 255 bytes and its terminator, however long the values are.
 */
#include "broadcast/FaxHeader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "broadcast/CBroadcast.h"
#include "shell/CBroadcastApp.h"
#include "tests/support/TestEnv.h"

namespace {

std::string Expand(std::string_view headerTemplate, const HeaderValues& values)
{
    // The guard lies directly behind the 256 bytes of the line, so a write past the end changes a
    // 'G'.
    struct {
        char line[256];
        char guard[8];
    } buffer;
    std::memset(&buffer, 'G', sizeof buffer);
    ExpandHeaderTemplate(headerTemplate, values, buffer.line);
    EXPECT_EQ(std::string(buffer.guard, 8), "GGGGGGGG");
    return buffer.line;
}

TEST(FaxHeader, TypedTextSurvivesTheRoundTrip)
{
    // A value sits at the index of its code: 0 for %s, 1 for %n. Index 3 is not set, so %f stays
    // as it is.
    HeaderValues values;
    values[0] = "ACME FAX";
    values[1] = "Jane Roe";
    struct Case {
        std::vector<HeaderSegment> typed;
        const char* savedTemplate;
        const char* expanded;
    } cases[] = {
        { { { "From: " }, { "CSID", 0 }, { " To: " }, { "FAXNUMBER", 3 } }, "From: %s To: %f",
            "From: ACME FAX To: %f" },
        { { { "100% sure" } }, "100%% sure", "100% sure" },
        { { { "%f" } }, "%%f", "f" }, // typed, not the tag: no code for the library
        { { { "50%" }, { "NAME", 1 } }, "50%%%n", "50%Jane Roe" }, // before a name the "%" stays
        { { { "Page " }, { "CURRPAGE", 12 }, { " of " }, { "ALLPAGES", 13 } }, "Page %c of %p", "Page %c of %p" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedTemplate);
        std::string saved = HeaderSegmentsToTemplate(c.typed);
        EXPECT_EQ(saved, c.savedTemplate);
        EXPECT_EQ(Expand(saved, values), c.expanded);
    }
}

TEST(FaxHeader, TemplateShownAsTagsAndText)
{
    std::vector<HeaderSegment> shown = HeaderTemplateToSegments("On: %t, %D 100%% %q%");
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].text, "On: ");
    EXPECT_EQ(shown[1].code, 16);
    EXPECT_EQ(shown[1].text, "TIME12");
    EXPECT_EQ(shown[2].text, ", ");
    EXPECT_EQ(shown[3].text, "LONGDATE");
    // Neighbouring plain text is joined: "%%" becomes "%", the unknown %q loses its "%", and the
    // single "%" at the end stays.
    EXPECT_EQ(shown[4].text, " 100% q%");
    EXPECT_EQ(HeaderTextCodeIndex('C'), 11);
    EXPECT_STREQ(g_HeaderTextCodes[11].tag, "City");
    EXPECT_EQ(HeaderTextCodeIndex('x'), -1);
}

TEST(FaxHeader, LongLinesAreCutNeverOverrun)
{
    HeaderValues values;
    values[1] = std::string(31, 'N');
    std::string longPart(240, 'x');
    std::string line = Expand(longPart + "%n", values);
    EXPECT_EQ(line.size(), 255u);
    // 240 + 31 = 271 bytes do not fit in 255, so 15 of the 31 letters remain.
    EXPECT_EQ(line.substr(240), std::string(15, 'N'));

    values[1] = std::string(300, 'n');
    EXPECT_EQ(Expand("%n%n%n", values).size(), 255u);
    values[1] = "\xC3\xA9" + std::string(254, 'e'); // a cut never splits a character
    EXPECT_EQ(Expand("x%n", values), "x\xC3\xA9" + std::string(252, 'e'));
}

TEST(FaxHeader, RecipientFieldsFillTheThreeLines)
{
    theApp.m_szIniFile = TestTempRoot() + "/header.ini";
    CBroadcast b;
    BroadcastRecipient r {};
    SetRecipientField(r.szName, "Jane Roe");
    SetRecipientField(r.szCompany, "Roe & Co");
    SetRecipientField(r.szCity, "Springfield");
    SetRecipientField(r.szZip, "12345");
    // Borrowed for the call and cleared again below, so b does not hold a local record when it is
    // destroyed.
    b.m_pRecipients = &r;
    b.m_strStationId = "+1 555 0100";
    b.m_strHeaderTemplate[0] = "From: %s To: %n of %y";
    b.m_strHeaderTemplate[1] = "%C %z";
    b.m_strHeaderTemplate[2] = "Page %c of %p";
    ExpandRecipientHeader(b, 0);
    b.m_pRecipients = nullptr;
    EXPECT_STREQ(b.m_Header.lines[0], "From: +1 555 0100 To: Jane Roe of Roe & Co");
    EXPECT_STREQ(b.m_Header.lines[1], "Springfield 12345");
    EXPECT_STREQ(b.m_Header.lines[2], "Page %c of %p");
}

} // namespace
