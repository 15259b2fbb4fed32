/*
 * Seals short secrets under a key file and opens them again, checking the round trip, the key
 * file's mode and the cases that must be refused. The tests work in separate folders, so a key
 * made in one cannot open a value by accident in another. A refusal is an empty optional, which
 * value_or("?") turns into a visible mismatch.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "outside/platform/ProtectedData.h"
#include "tests/support/TestEnv.h"

using namespace protecteddata;

namespace {

std::string FreshFolder()
{
    static int n = 0;
    const std::string folder = TestTempRoot() + "/protected" + std::to_string(++n);
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// Returns the permission bits alone, or -1 when stat fails, so a missing key file cannot pass for
// mode 0600.
int ModeOf(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

TEST(ProtectedData, SealedValueOpensWithItsKeyAndHidesTheSecret)
{
    const std::string key = FreshFolder() + "/settings.key";
    const auto sealed = Seal(key, "4111-2222#99");
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(IsSealed(*sealed));
    EXPECT_EQ(sealed->find("4111"), std::string::npos);
    EXPECT_EQ(sealed->find_first_of("\r\n"), std::string::npos); // one ini line
    EXPECT_EQ(ModeOf(key), 0600);
    EXPECT_EQ(Unseal(key, *sealed).value_or("?"), "4111-2222#99");
    // A fresh nonce every time: the same secret never looks the same twice.
    EXPECT_NE(*Seal(key, "4111-2222#99"), *sealed);
}

TEST(ProtectedData, ClearValueIsReadAsItStands)
{
    const std::string key = FreshFolder() + "/settings.key";
    EXPECT_EQ(Unseal(key, "1234").value_or("?"), "1234");
    // The empty value must come back present but empty; an empty optional would show as "?".
    EXPECT_EQ(Unseal(key, "").value_or("?"), "");
}

TEST(ProtectedData, ForeignOrDamagedSealGivesNothing)
{
    const std::string keyA = FreshFolder() + "/settings.key";
    const std::string keyB = FreshFolder() + "/settings.key";
    const auto sealed = Seal(keyA, "secret PIN");
    ASSERT_TRUE(sealed);
    // This makes keyB's file, so the refusal that follows comes from a wrong key and not from a
    // missing one.
    ASSERT_TRUE(Seal(keyB, "other"));
    EXPECT_FALSE(Unseal(keyB, *sealed));
    std::string damaged = *sealed;
    // The replacement always differs from what was there: 'A' becomes 'B', anything else becomes
    // 'A'. The length stays the same.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(Unseal(keyA, damaged));
    EXPECT_FALSE(Unseal(keyA, std::string(kSealMarker) + "short"));
    EXPECT_FALSE(Unseal(FreshFolder() + "/missing.key", *sealed));
}

TEST(ProtectedData, KeyFileOpenToOthersIsTightened)
{
    const std::string key = FreshFolder() + "/settings.key";
    const auto sealed = Seal(key, "9876");
    ASSERT_TRUE(sealed);
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    EXPECT_EQ(Unseal(key, *sealed).value_or("?"), "9876");
    EXPECT_EQ(ModeOf(key), 0600);
}

TEST(ProtectedData, SymbolicLinkInPlaceOfTheKeyIsRefusedAndKept)
{
    const std::string folder = FreshFolder();
    const std::string target = folder + "/elsewhere";
    const std::string key = folder + "/settings.key";
    // The target does not exist yet, so a write that followed the link would create it.
    ASSERT_EQ(::symlink(target.c_str(), key.c_str()), 0);
    EXPECT_FALSE(Seal(key, "1111"));
    struct stat st { };
    EXPECT_NE(::stat(target.c_str(), &st), 0); // nothing was written through the link
}
