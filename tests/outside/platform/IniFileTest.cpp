/*
 * Checks reading, writing and caching of INI files by comparing whole files byte for byte. Most
 * tests put exact bytes on disk with Put, call the ini functions and then look at the values or at
 * the file text. Reading has to accept untidy files, repeated names, a byte order mark and
 * Windows-1252 letters. Writing may change only the line it is asked for. The later tests cover
 * what happens when other threads, processes or programs change the same file in between.
 */
#include "outside/platform/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

namespace {

std::string Path(const std::string& name)
{
    return TestTempRoot() + "/" + name;
}

// Overwrites the file in place. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the next call reads it.
void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Collects the irregular cases in one file: a key before any section, blanks around names, a
// repeated key, a repeated section in other letter case, unmatched quotes, a line without an
// equals sign and no final line end.
const char* kHandEdited = "; written by hand\r\n"
                          "orphan=before any section\r\n"
                          "  [ Fax Number Format ]  \r\n"
                          "Comma = 1 \r\n"
                          "comma=0\r\n"
                          "Quoted=\"  spaced  \"\r\n"
                          "Single='x'\r\n"
                          "Half=\"open\r\n"
                          "Empty=\r\n"
                          "Negative=-42abc\r\n"
                          "Letters=abc\r\n"
                          "Huge=99999999999999\r\n"
                          "[fax number format]\r\n"
                          "Hashmark=1\r\n"
                          "[Other]\r\n"
                          "Binary=\x01\xff\x7f end\r\n"
                          "no equals sign here\r\n"
                          "Last=final"; // no final line end

TEST(IniFileRead, HandEditedFileByTable)
{
    const std::string path = Path("read.ini");
    Put(path, kHandEdited);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    } cases[] = {
        { "Fax Number Format", "Comma", "1" }, // blanks around section, key and value
        { "FAX NUMBER FORMAT", "COMMA", "1" }, // names compare without case; first key wins
        { "Fax Number Format", "Quoted", "  spaced  " },
        { "Fax Number Format", "Single", "x" },
        { "Fax Number Format", "Half", "\"open" }, // unmatched quote stays
        { "Fax Number Format", "Empty", "" },
        { "Fax Number Format", "Hashmark", std::nullopt }, // only in the duplicate section
        { "Fax Number Format", "orphan", std::nullopt },
        { "Other", "Binary", "\x01\xc3\xbf\x7f end" }, // not UTF-8: read as Windows-1252
        { "Other", "Last", "final" },
        { "Missing", "Comma", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini::ReadValue(path, c.section, c.key), c.expected);
    }
    // A key with an empty value counts as present, so the default is used only when the key is
    // missing.
    EXPECT_EQ(ini::ReadString(path, "Fax Number Format", "Empty", "default"), "");
    EXPECT_EQ(ini::ReadString(path, "Fax Number Format", "Missing", "default"), "default");
    // The repeated section is listed once, under its first spelling and without the blanks inside
    // the brackets.
    EXPECT_EQ(ini::SectionNames(path), (std::vector<std::string> { "Fax Number Format", "Other" }));
}

// Reads the leading number and ignores what follows, so "-42abc" is -42. Text without a number, or
// an empty value, gives 0 and not the default. A number too large for an int stops at 2147483647.
TEST(IniFileRead, IntegerRule)
{
    const std::string path = Path("int.ini");
    Put(path, kHandEdited);
    EXPECT_EQ(ini::ReadInt(path, "Fax Number Format", "Comma", 7), 1);
    EXPECT_EQ(ini::ReadInt(path, "Fax Number Format", "Negative", 7), -42);
    EXPECT_EQ(ini::ReadInt(path, "Fax Number Format", "Letters", 7), 0);
    EXPECT_EQ(ini::ReadInt(path, "Fax Number Format", "Empty", 7), 0);
    EXPECT_EQ(ini::ReadInt(path, "Fax Number Format", "Missing", 7), 7);
    EXPECT_EQ(ini::ReadInt(path, "Fax Number Format", "Huge", 7), 2147483647);
    EXPECT_EQ(ini::ReadInt(Path("absent.ini"), "Any", "Key", -3), -3);
}

TEST(IniFileWrite, KeepsOtherLinesByteForByte)
{
    const std::string path = Path("write.ini");
    Put(path, kHandEdited);
    ASSERT_TRUE(ini::WriteString(path, "fax number format", "COMMA", "0"));
    ASSERT_TRUE(ini::WriteString(path, "Other", "Added", "new value"));
    ASSERT_TRUE(ini::WriteInt(path, "New Section", "Count", -5));

    std::string expected = kHandEdited;
    // The key is found without regard to case and keeps the file's spelling, "Comma", not the
    // caller's. Only this first line changes, without its blanks; the second "comma=0" stays as it
    // was.
    expected.replace(expected.find("Comma = 1 \r\n"), 12, "Comma=0\r\n");
    // The old last line had no line end, so one is added before the new key. The new lines end in
    // CR LF like the rest of the file.
    expected.replace(expected.find("Last=final"), 10, "Last=final\r\nAdded=new value\r\n");
    expected += "[New Section]\r\nCount=-5\r\n";
    EXPECT_EQ(FileText(path), expected);
    EXPECT_EQ(ini::ReadInt(path, "New Section", "Count", 0), -5);
}

TEST(IniFileWrite, CreatesFileWithUnixLineEnds)
{
    const std::string path = Path("new.ini");
    ASSERT_TRUE(ini::WriteString(path, "A", "x", "1"));
    ASSERT_TRUE(ini::WriteString(path, "A", "y", "2"));
    ASSERT_TRUE(ini::WriteString(path, "B", "z", "3"));
    ASSERT_TRUE(ini::WriteString(path, "A", "x", "changed"));
    // A changed value stays on its line, a new key goes to the end of its section and a new
    // section to the end of the file.
    EXPECT_EQ(FileText(path), "[A]\nx=changed\ny=2\n[B]\nz=3\n");
}

// A line break or zero byte in a value, an equals sign in a key, a bracket in a section name and
// an empty section name are all refused. Each would read back as something other than what was
// written.
TEST(IniFileWrite, RefusesValuesThatWouldInjectLines)
{
    const std::string path = Path("inject.ini");
    Put(path, "[A]\nx=1\n");
    EXPECT_FALSE(ini::WriteString(path, "A", "x", "1\n[Evil]\nkey=2"));
    EXPECT_FALSE(ini::WriteString(path, "A", "x", "1\r"));
    // The explicit length keeps the zero byte in the value; a plain literal would end after "a".
    EXPECT_FALSE(ini::WriteString(path, "A", "x", std::string("a\0b", 3)));
    EXPECT_FALSE(ini::WriteString(path, "A", "k=v", "1"));
    EXPECT_FALSE(ini::WriteString(path, "A]\n[B", "k", "1"));
    EXPECT_FALSE(ini::WriteString(path, "", "k", "1"));
    EXPECT_EQ(FileText(path), "[A]\nx=1\n");
}

TEST(IniFileWrite, DeletesKeysAndSections)
{
    const std::string path = Path("delete.ini");
    Put(path, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    ASSERT_TRUE(ini::DeleteKey(path, "a", "X"));
    ASSERT_TRUE(ini::DeleteSection(path, "b"));
    // Deleting something that does not exist counts as success, because the file already is as
    // requested.
    ASSERT_TRUE(ini::DeleteKey(path, "Missing", "x"));
    EXPECT_EQ(FileText(path), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
    EXPECT_EQ(ini::KeyNames(path, "C"), std::vector<std::string> { "w" });
}

TEST(IniFileWrite, AtomicReplaceLeavesNoTemporaryFiles)
{
    const std::string dir = TestTempRoot() + "/atomic";
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    const std::string path = dir + "/a.ini";
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(ini::WriteInt(path, "S", "k", i));
    // The folder must hold only the INI file after twenty writes, so a temporary file left by even
    // one of them would fail the test.
    EXPECT_EQ(std::system(("test $(ls " + dir + " | wc -l) -eq 1").c_str()), 0);
    // A missing folder is not created; the write reports failure.
    EXPECT_FALSE(ini::WriteString(TestTempRoot() + "/no/such/folder/x.ini", "S", "k", "v"));
}

// Each read must reflect the file as it is now, although a value was read from the same path just
// before. Size and time stamp are not enough to notice a change, as the third write shows.
TEST(IniFileCache, EditByAnotherProgramTakesEffectAtOnce)
{
    const std::string path = Path("edited.ini");
    Put(path, "[S]\nk=1\n");
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 0), 1);
    Put(path, "[S]\nk=22\n"); // a different size, so the change shows even within one tick
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 0), 22);
    Put(path, "[S]\nk=33\n"); // same size, likely the same time stamp
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 0), 33);
    // Renaming puts a different file under the old name, whereas Put changes the same file. Both
    // kinds of change have to be noticed.
    Put(path + ".new", "[S]\nk=4\n");
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0); // replaced as editors do
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 0), 4);
    std::remove(path.c_str());
    // After the file is removed the default comes back, not the value read last.
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 9), 9);
    Put(path, "[S]\nk=5\n"); // created again
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 9), 5);
}

TEST(IniFileCache, FolderReplacedBehindOurBack)
{
    const std::string dir = TestTempRoot() + "/moving";
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    const std::string path = dir + "/m.ini";
    Put(path, "[S]\nk=1\n");
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 0), 1);
    // The old file still exists unchanged, but under another path. Anything remembered about the
    // file or the folder itself, not the path, would still answer 1.
    ASSERT_EQ(std::system(("mv " + dir + " " + dir + ".old && mkdir " + dir).c_str()), 0);
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 7), 7); // gone with its folder
    Put(path, "[S]\nk=2\n");
    EXPECT_EQ(ini::ReadInt(path, "S", "k", 0), 2);
}

TEST(IniFileConcurrency, WritersOnManyThreadsLoseNothing)
{
    const std::string path = Path("threads.ini");
    std::vector<std::thread> threads;
    // Each thread writes 25 keys to its own section of the one file. A write has to read and
    // replace the whole file, so two overlapping writes could drop each other's keys unless they
    // take turns.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                ini::WriteInt(path, "T" + std::to_string(t), "k" + std::to_string(i), i);
                // The value is not checked, since T0 may not have been written yet. The read is
                // there to run alongside the writes.
                ini::ReadInt(path, "T0", "k0", 0);
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(ini::ReadInt(path, "T" + std::to_string(t), "k" + std::to_string(i), -1), i);
}

// Files written by other programs: a byte order mark, Windows-1252 values. Each is read,
// then written once, and must come out as the file with only that key changed.
TEST(IniFileRead, ForeignEncodingsByTable)
{
    struct Case {
        const char* what;
        std::string file;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
        std::string afterWrite; // after [section] Added=1
    } cases[] = {
        { "byte order mark before the first section", "\xEF\xBB\xBF[First]\r\nk=1\r\n", "First", "k", "1",
            "\xEF\xBB\xBF[First]\r\nk=1\r\nAdded=1\r\n" },
        { "byte order mark alone", "\xEF\xBB\xBF", "First", "k", std::nullopt, "\xEF\xBB\xBF[First]\nAdded=1\n" },
        { "Windows-1252 letters", "[First]\nName=M\xFCller & S\xF6hne\n", "First", "Name", "M\u00fcller & S\u00f6hne",
            "[First]\nName=M\xFCller & S\xF6hne\nAdded=1\n" },
        { "Windows-1252 euro sign and quotes", "[First]\nPrice=\x93\x80 5\x94\n", "First", "Price",
            "\u201c\u20ac 5\u201d", "[First]\nPrice=\x93\x80 5\x94\nAdded=1\n" },
        { "UTF-8 stays as it is", "[First]\nName=M\u00fcller\n", "First", "Name", "M\u00fcller",
            "[First]\nName=M\u00fcller\nAdded=1\n" },
        { "a cut UTF-8 sequence is Windows-1252", "[First]\nName=\xC3\n", "First", "Name", "\u00c3",
            "[First]\nName=\xC3\nAdded=1\n" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file name for each case keeps one case from seeing anything remembered from
        // another.
        const std::string path = Path("foreign" + std::to_string(++n) + ".ini");
        Put(path, c.file);
        EXPECT_EQ(ini::ReadValue(path, c.section, c.key), c.expected);
        ASSERT_TRUE(ini::WriteInt(path, c.section, "Added", 1));
        // The write must leave the foreign bytes as they are and not convert them. The file that
        // holds only a byte order mark has no line end to follow, so its new lines end in a plain
        // LF.
        EXPECT_EQ(FileText(path), c.afterWrite);
        // The section is listed once and without the byte order mark. If the mark were taken as
        // part of the first line, the section would not be found and the write would add a second
        // one.
        EXPECT_EQ(ini::SectionNames(path), std::vector<std::string> { c.section });
    }
}

// A file a Windows program wrote stays in Windows-1252 where the value allows it.
TEST(IniFileWrite, KeepsTheEncodingOfTheFile)
{
    struct Case {
        const char* what;
        std::string file;
        const char* value;
        std::string after;
    } cases[] = {
        { "Windows-1252 file", "[S]\nOld=M\xFCller\n", "S\u00f8ren \u20ac", "[S]\nOld=M\xFCller\nName=S\xF8ren \x80\n" },
        { "Windows-1252 file, a letter it lacks", "[S]\nOld=M\xFCller\n", "\u65e5",
            "[S]\nOld=M\xFCller\nName=\u65e5\n" },
        { "UTF-8 file", "[S]\nOld=M\u00fcller\n", "S\u00f8ren", "[S]\nOld=M\u00fcller\nName=S\u00f8ren\n" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("encoding" + std::to_string(++n) + ".ini");
        Put(path, c.file);
        ASSERT_TRUE(ini::WriteString(path, "S", "Name", c.value));
        EXPECT_EQ(FileText(path), c.after);
        // Reading back the mixed file works because the encoding is judged for each value and not
        // once for the whole file.
        EXPECT_EQ(ini::ReadValue(path, "S", "Name"), c.value);
    }
}

TEST(IniFileWrite, ASymbolicLinkStaysALink)
{
    const std::string dir = TestTempRoot() + "/linked";
    ASSERT_EQ(std::system(("mkdir -p " + dir + "/settings " + dir + "/shared").c_str()), 0);
    Put(dir + "/shared/Sendwell.ini", "[S]\nold=1\n");
    // The target is relative to the folder of the link, not to the working folder, so following it
    // has to start from there.
    ASSERT_EQ(::symlink("../shared/Sendwell.ini", (dir + "/settings/Sendwell.ini").c_str()), 0);
    ASSERT_TRUE(ini::WriteInt(dir + "/settings/Sendwell.ini", "S", "new", 2));
    struct stat st;
    // Uses lstat to look at the link itself. Renaming a new file over the link's path would turn
    // it into a plain file and leave the shared file unchanged.
    ASSERT_EQ(::lstat((dir + "/settings/Sendwell.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(FileText(dir + "/shared/Sendwell.ini"), "[S]\nold=1\nnew=2\n");
}

// Two programs (Sendwell and Titlor, say) writing keys of one file at the same time.
TEST(IniFileConcurrency, WritersInTwoProcessesLoseNothing)
{
    const std::string path = Path("processes.ini");
    Put(path, "[Shared]\n");
    constexpr int kKeys = 200;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        // The child leaves through _exit, so it does not go on to run the remaining tests or the
        // parent's clean-up. Its exit code carries the result back.
        if (pid == 0) {
            // The write stands before the flag in the condition below, so the remaining keys are
            // still written after one has failed.
            bool ok = true;
            for (int i = 0; i < kKeys; ++i)
                ok = ini::WriteInt(path, "Shared", "p" + std::to_string(p) + "k" + std::to_string(i), i) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Both children must have ended before the keys are counted, otherwise some could still be
    // unwritten.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Counts the keys that hold their own value, with -1 standing for a missing one. All 2 * 200 =
    // 400 have to be there.
    int kept = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kKeys; ++i)
            kept += ini::ReadInt(path, "Shared", "p" + std::to_string(p) + "k" + std::to_string(i), -1) == i;
    EXPECT_EQ(kept, 2 * kKeys);
}

TEST(IniFileRead, VeryLongLine)
{
    const std::string path = Path("long.ini");
    const std::string big(200000, 'x');
    Put(path, "[S]\nbig=" + big + "\nafter=1");
    EXPECT_EQ(ini::ReadString(path, "S", "big", ""), big);
    ASSERT_TRUE(ini::WriteInt(path, "S", "after", 2));
    // The long line survives a write to its neighbour whole, and the last line, which had no line
    // end, still has none.
    EXPECT_EQ(FileText(path), "[S]\nbig=" + big + "\nafter=2");
}

} // namespace
