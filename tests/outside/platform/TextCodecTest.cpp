#include "outside/platform/TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, FixedCopyNeverSplitsACharacter)
{
    struct Case {
        std::string text;
        size_t size;
        std::string expected;
    } cases[] = {
        {"abcdef", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab"},               // é needs 2 bytes, only 1 left
        {"ab\xC3\xA9", 5, "ab\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"}, // two euro signs, 3 bytes each
        {"\xF0\x9F\x98\x80x", 4, ""},         // a 4-byte emoji does not fit in 3
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buf[16];
        size_t n = text::CopyToFixed(buf, c.size, c.text);
        EXPECT_EQ(std::string(buf), c.expected);
        EXPECT_EQ(n, c.expected.size());
    }
    EXPECT_EQ(text::CopyToFixed(nullptr, 0, "x"), 0u);
}

TEST(TextCodec, Utf8Validation)
{
    EXPECT_TRUE(text::IsValidUtf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_FALSE(text::IsValidUtf8("\xE9t\xE9"));         // Latin-1 é
    EXPECT_FALSE(text::IsValidUtf8("\xC0\xAF"));          // overlong slash
    EXPECT_FALSE(text::IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(text::IsValidUtf8("\xE2\x82"));          // truncated
}

TEST(TextCodec, WindowsTextIsConverted)
{
    EXPECT_EQ(text::Cp1252ToUtf8("caf\xE9 \x80 \x96 \x81"), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xEF\xBF\xBD");
    EXPECT_EQ(text::FromOutsideFile("M\xFCller"), "M\xC3\xBCller");
    EXPECT_EQ(text::FromOutsideFile("\xEF\xBB\xBFM\xC3\xBCller"), "M\xC3\xBCller");
    EXPECT_EQ(text::FromOutsideFile("ascii"), "ascii");
}

TEST(TextCodec, TextGoesBackToWindows1252WhenItCan)
{
    EXPECT_EQ(text::Utf8ToCp1252("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xC3\xBF"), "caf\xE9 \x80 \x96 \xFF");
    EXPECT_EQ(text::Utf8ToCp1252("plain"), "plain");
    // Windows-1252 has no such letters, and cannot carry what is not UTF-8.
    EXPECT_EQ(text::Utf8ToCp1252("\xE6\x97\xA5"), std::nullopt);
    EXPECT_EQ(text::Utf8ToCp1252("\xC2\x81"), std::nullopt); // an undefined code
    EXPECT_EQ(text::Utf8ToCp1252("M\xFCller"), std::nullopt);
}
