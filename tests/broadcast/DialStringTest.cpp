/*
 * Checks how a recipient's number becomes the digits to dial: the long distance rewrite, the
 * access digits in front of it and the calling card sequence around it. The tests write ini keys
 * and call the code directly, with no port open, so the settings present at the call decide the
 * result. The rewrite and the prefix both change the string in place, and the rewrite has to come
 * first, since it works on the number without access digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "broadcast/DialString.h"
#include "broadcast/ProtectedSettings.h"
#include "outside/platform/IniFile.h"
#include "outside/platform/ProtectedData.h"
#include "shell/CBroadcastApp.h"
#include "tests/broadcast/BroadcastTestEnv.h"

namespace {

class DialStringTest : public BroadcastTest {
protected:
    // Ten-digit numbers, one local area code and the access digits "9,". A test that needs another
    // rule overwrites the single key afterwards.
    void SetUp() override
    {
        BroadcastTest::SetUp();
        SetIni("Long Distance Numbers", "Number Length", "10");
        SetIni("Long Distance Numbers", "Count", "1");
        SetIni("Long Distance Numbers", "AreaCode0", "416");
        SetIni("Fax", "Dialing_acces_nums", "9,");
    }
    // Stores the card details without switching card dialling on. In the results, wait 2 gives two
    // commas after the access number and wait 3 gives three before the PIN.
    void SetCard(int order)
    {
        SetIni("Fax", "Dialing_card_access_number", "18005551000");
        SetIni("Fax", "Dialing_wait_after", "2");
        SetIni("Fax", "Dialing_wait_before", "3");
        SetIni("Fax", "Dialing_Order", std::to_string(order));
        ASSERT_TRUE(WriteProtectedIniString("Fax", "Dialing_card_number", "1234-5678 90"));
        ASSERT_TRUE(WriteProtectedIniString("Fax", "Dialing_pin_number", "77#"));
    }
};

} // namespace

TEST_F(DialStringTest, LongDistanceRule)
{
    struct Case {
        const char* number;
        int useLocal;
        int replaced;
        const char* result;
    };
    // Ten digits match "Number Length" and are rewritten without punctuation; the numbers with 7
    // or 11 digits come back untouched, with return value 0.
    const Case cases[] = {
        { "(416) 555-1234", 1, 1, "5551234" },
        { "(416) 555-1234", 0, 1, "14165551234" },
        { "(905) 555-1234", 1, 1, "19055551234" },
        { "555-1234", 1, 0, "555-1234" },
        { "555-1234", 0, 0, "555-1234" },
        { "1 (905) 555-1234", 0, 0, "1 (905) 555-1234" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + (c.useLocal ? " local" : ""));
        std::string number = c.number;
        EXPECT_EQ(RewriteLongDistance(number, c.useLocal), c.replaced);
        EXPECT_EQ(number, c.result);
        // The access digits go in front of every form.
        theApp.ApplyDialingPrefix(number, 0);
        EXPECT_EQ(number, std::string("9,") + c.result);
    }
}

TEST_F(DialStringTest, DialOneOffAndEmptyAreaCode)
{
    SetIni("Long Distance Numbers", "Dial 1", "0");
    std::string number = "905-555-1234";
    EXPECT_EQ(RewriteLongDistance(number, 1), 1);
    EXPECT_EQ(number, "9055551234");
    // An empty code has no digits to cut off, so the match leaves the same ten digits.
    SetIni("Long Distance Numbers", "AreaCode0", "");
    number = "905-555-1234";
    EXPECT_EQ(RewriteLongDistance(number, 1), 1); // an empty code matches every number
    EXPECT_EQ(number, "9055551234");
}

TEST_F(DialStringTest, CallingCardSequenceInBothOrders)
{
    SetCard(0);
    std::string number = "5551234";
    theApp.ApplyDialingPrefix(number, 1);
    EXPECT_EQ(number, "9,18005551000,,1234567890,,,77##5551234");
    SetCard(1);
    number = "5551234";
    theApp.ApplyDialingPrefix(number, 1);
    // Order 1 puts the number straight after "9," and before the card access number, with no pause
    // between them.
    EXPECT_EQ(number, "9,555123418005551000,,1234567890,,,77##");
}

TEST_F(DialStringTest, MenuDigitsWhenTheMenuIsOn)
{
    SetCard(0);
    SetIni("Fax", "Dialing_menu", "1");
    SetIni("Fax", "Dialing_in_menu", "2");
    std::string number = "5551234";
    theApp.ApplyDialingPrefix(number, 1);
    // The menu digit 2 follows the two commas, directly in front of the card number.
    EXPECT_EQ(number, "9,18005551000,,21234567890,,,77##5551234");
}

TEST_F(DialStringTest, CardNumberAndPinAreNeverInTheIniInClear)
{
    SetCard(0);
    const std::string iniText = ReadFile(theApp.m_szIniFile);
    EXPECT_EQ(iniText.find("1234-5678"), std::string::npos);
    EXPECT_EQ(iniText.find("77#"), std::string::npos);
    // A card number stored in clear by an older version is still used.
    SetIni("Fax", "Dialing_card_number", "4444");
    std::string number = "5551234";
    theApp.ApplyDialingPrefix(number, 1);
    EXPECT_EQ(number, "9,18005551000,,4444,,,77##5551234");
}

TEST_F(DialStringTest, DialStringGetsTheCardOnlyWhenCardDialingIsOn)
{
    SetCard(0);
    const DialingRules rules = DialingRules::Load(true);
    // The stored form already has the long distance rule and the access digits applied.
    // DialStringFor looks at the card settings later, so one stored string gives different results
    // below.
    const std::string stored = rules.StoredNumber("(416) 555-1234", 1);
    EXPECT_EQ(stored, "9,5551234");
    EXPECT_EQ(DialStringFor(stored.c_str()), stored);
    SetIni("Fax", "Use_Calling_Card", "1");
    EXPECT_EQ(DialStringFor(stored.c_str()), stored); // not configured yet
    // Both switches must be on. The card sequence then goes between "9," and the number, without a
    // second "9,".
    SetIni("Fax", "Dialing_Inicialized", "1");
    EXPECT_EQ(DialStringFor(stored.c_str()), "9,18005551000,,1234567890,,,77##5551234");
}
