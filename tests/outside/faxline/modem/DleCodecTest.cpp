/*
 * Checks the DLE byte stuffing that carries binary data over a modem's serial line, in both
 * directions. Stuff appends the escaped form of a buffer to a string, and Unstuff below feeds a
 * wire string to an Unstuffer one byte at a time until it reports the end.
 */
#include <gtest/gtest.h>

#include "outside/faxline/modem/DleCodec.h"

namespace {

std::vector<uint8_t> Unstuff(const std::string& wire, bool* ended)
{
    dle::Unstuffer u;
    for (char c : wire)
        if (u.put(static_cast<uint8_t>(c)))
            break;
    *ended = u.ended();
    return u.data();
}

TEST(DleCodec, StuffDoublesEveryDle)
{
    // Three of the five bytes are 0x10, so eight come out. No end mark is added, and the last 0x03
    // is plain data because no single DLE stands before it.
    const uint8_t data[] = { 0x10, 0x41, 0x10, 0x10, 0x03 };
    std::string out;
    dle::Stuff(data, sizeof data, out);
    EXPECT_EQ(out, std::string("\x10\x10\x41\x10\x10\x10\x10\x03", 8));
}

TEST(DleCodec, UnstuffCases)
{
    struct Case {
        const char* name;
        std::string wire;
        std::vector<uint8_t> data;
        bool ended;
    };
    const Case cases[] = {
        { "plain bytes then end", std::string("\xff\x13\x80\x10\x03", 5), { 0xff, 0x13, 0x80 }, true },
        { "doubled DLE is one", std::string("\x10\x10\x10\x03", 4), { 0x10 }, true },
        { "DLE SUB is two", std::string("\x01\x10\x1a\x10\x03", 5), { 0x01, 0x10, 0x10 }, true },
        { "other DLE pairs are signals", std::string("\x01\x10\x51\x02\x10\x03", 6), { 0x01, 0x02 }, true },
        { "no end yet", std::string("\x01\x02\x10", 3), { 0x01, 0x02 }, false },
        { "bytes after the end are not taken", std::string("\x05\x10\x03\x06", 4), { 0x05 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ended = false;
        EXPECT_EQ(Unstuff(c.wire, &ended), c.data);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST(DleCodec, RoundTripOfEveryByteValue)
{
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    std::string wire;
    dle::Stuff(all.data(), all.size(), wire);
    // Stuff leaves the end mark to its caller. The wire is now 259 bytes: 256 values, one extra
    // for the doubled 0x10, and these two.
    wire += "\x10\x03";
    bool ended = false;
    EXPECT_EQ(Unstuff(wire, &ended), all);
    EXPECT_TRUE(ended);
}

} // namespace
