/*
 * Checks three rules of the cover page editor without opening a window: the path a filled page is
 * written to, the codes behind the save-as formats, and the template offered first.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "cover_page_editor/TitlorRules.h"
#include "tests/support/TestEnv.h"

TEST(TitlorRules, FillerOutputReplacesOnlyTheFileNamesSuffix)
{
    // A suffix counts only behind the last slash, so the dot in my.tpl is left alone. A name's
    // leading dot starts no suffix either: .hidden becomes .hidden.tif.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "/srv/pages/offer.cpg", "/srv/pages/offer.tif" },
        { "/srv/my.tpl/offer.cpg", "/srv/my.tpl/offer.tif" },
        { "/srv/my.tpl/offer", "/srv/my.tpl/offer.tif" },
        { "/srv/pages/offer.final.CPG", "/srv/pages/offer.final.tif" },
        { "/srv/pages/.hidden", "/srv/pages/.hidden.tif" },
        { "offer.cpg", "offer.tif" },
        { "offer", "offer.tif" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FillerOutputPath(c.in), c.out);
    }
}

TEST(TitlorRules, SaveAsFormatsCarryTheLibrarysModeAndFormatCodes)
{
    std::vector<std::pair<int, int>> codes;
    for (const SaveAsFormat& f : kSaveAsFormats)
        codes.emplace_back(f.mode, f.format);
    EXPECT_THAT(codes,
        testing::ElementsAre(std::pair(0, 0), std::pair(1, 3), std::pair(1, 4), std::pair(1, 1), std::pair(1, 2)));
    EXPECT_STREQ(kSaveAsFormats[2].filter, "JPEG L*A*B Format for color faxing(*.jpg)");
}

TEST(TitlorRules, InitialTemplateIsThePersonalSampleWhenItExists)
{
    const std::string folder = TestTempRoot() + "/program";
    std::filesystem::create_directories(folder + "/Images");
    // The Images folder alone is not enough; as long as the sample file is missing, the path stays
    // empty.
    EXPECT_EQ(InitialTemplatePath(folder), "");
    EXPECT_EQ(InitialTemplatePath(""), "");
    std::ofstream(folder + "/Images/Personal_Color.CPG") << "{}";
    EXPECT_EQ(InitialTemplatePath(folder), folder + "/Images/Personal_Color.CPG");
}
