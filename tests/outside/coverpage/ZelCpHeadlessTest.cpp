#include <gmock/gmock.h>

#include <QFile>

#include "outside/coverpage/ZelCp.h"
#include "tests/support/TestEnv.h"

// Without a GUI application (a program built without widgets) templates still load and fill,
// and drawing the page is refused instead of crashing in the font system.
TEST(ZelCpHeadless, LoadsAndFillsButRefusesToDraw)
{
    const std::string path = TestTempRoot() + "/headless.cpg";
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format":"sendwell-cpg","version":1,"page":{"width":850,"height":1100},
                  "objects":[{"type":"field","code":5,"rect":[100,100,400,40]}]})");
    file.close();
    ZelCpHandle h = ZelCpLoad(path.c_str());
    ASSERT_NE(h, nullptr) << ZelCpGetLastError();
    ZelCpObjectRecord rec;
    ASSERT_EQ(ZelCpFirstObject(h, &rec), 1);
    EXPECT_EQ(rec.nFieldCode, 5);
    std::snprintf(rec.pText, kZelCpTextBufferSize, "Ann");
    EXPECT_EQ(ZelCpSetObject(h, &rec), 1);
    const std::string out = TestTempRoot() + "/headless.tif";
    EXPECT_EQ(ZelCpSaveImage(h, out.c_str(), 1, 0), 0);
    EXPECT_THAT(ZelCpGetLastError(), testing::HasSubstr("QGuiApplication"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    ZelCpFree(h);
}
