// The append-only logs on a disk that fills up: no record is lost or torn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "broadcast/FileIo.h"
#include "broadcast/RecordFile.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestEnv.h"

namespace {

std::string Contents(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

} // namespace

TEST(RecordFile, TornLastLineIsCutOffBeforeTheNextRecord)
{
    // A record counts as whole only with its "\r\n". In "one\r\ntw" the file is cut back to
    // "one\r\n" before the new record goes in; with no line end at all, everything goes.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        { "", "new\r\n" },
        { "one\r\ntw", "one\r\nnew\r\n" },
        { "half a line", "new\r\n" },
        { "one\r\ntwo\r\n", "one\r\ntwo\r\nnew\r\n" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string path = TestTempRoot() + "/torn" + std::to_string(n++) + ".log";
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before RecordFile looks at it.
        std::ofstream(path, std::ios::binary) << c.before;
        RecordFile file(path);
        EXPECT_TRUE(file.Append("new\r\n"));
        EXPECT_EQ(Contents(path), c.after);
    }
}

TEST(RecordFile, RecordsWaitOnAFullDiskAndGoOutWholeAndInOrderLater)
{
    SmallDisk disk(TestTempRoot() + "/full", 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string path = disk.Path() + "/success.log";
    // 4002 bytes. With 4096-byte disk blocks that leaves 94, less than the 302 of the next record.
    const std::string first = std::string(4000, 'f') + "\r\n";
    const std::string record(300, 'r');
    RecordFile file(path);
    ASSERT_TRUE(file.Append(first));
    disk.Fill(); // the file's page has room for part of the next record only
    EXPECT_FALSE(file.Append(record + "\r\n"));
    // These 7 bytes might fit in the space left, but must wait behind the longer record to keep
    // the order.
    EXPECT_FALSE(file.Append("third\r\n"));
    EXPECT_NE(file.Error().find("No space left on device"), std::string::npos) << file.Error();
    EXPECT_EQ(Contents(path), first); // the short write was cut back
    EXPECT_FALSE(file.Retry());
    disk.Free();
    // False from Append meant held back, not lost: one Retry writes both records.
    EXPECT_TRUE(file.Retry());
    EXPECT_FALSE(file.HasBacklog());
    EXPECT_EQ(Contents(path), first + record + "\r\nthird\r\n");
}

TEST(RecordFile, ReservedRoomTakesRecordsAfterTheDiskFilled)
{
    SmallDisk disk(TestTempRoot() + "/reserved", 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string path = disk.Path() + "/success.log";
    RecordFile file(path);
    // 4096 bytes reserved; the eight lines take 8 * 502 = 4016.
    ASSERT_TRUE(file.Reserve(8 * 512));
    disk.Fill();
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        const std::string line = std::string(500, static_cast<char>('a' + i)) + "\r\n";
        EXPECT_TRUE(file.Append(line)) << i << ": " << file.Error();
        expected += line;
    }
    // An exact match also shows that reserved but unused room is not seen by readers.
    EXPECT_EQ(Contents(path), expected);
    EXPECT_FALSE(file.Reserve(64 * 1024)); // no more room to be had
}
