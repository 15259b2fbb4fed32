/*
 * Feeds whole messages to ParseMimeMessage and checks the leaves it returns, which are the parts
 * that are not multiparts themselves. One well-formed message covers header decoding, part types
 * and the transfer encodings. The others are malformed, very deep or too large, and must still end
 * in a parsed result whose size is bounded. MimeLimits sets the depth and the part size beyond
 * which a part is skipped or comes without its body.
 */
#include <gtest/gtest.h>

#include "outside/mail/MimeMessage.h"

namespace {

// Three parts in mixed letter case, with a preamble that belongs to none of them. The last body
// decodes in two steps: =41 is the letter A, and the equals sign at the line end joins the next
// line, which gives "Abc".
const char* kMultipart = "From: Operator <op@example.com>\r\n"
                         "Subject: =?UTF-8?Q?Pr=C3=A9s?= [g=Clients]\r\n"
                         "MIME-Version: 1.0\r\n"
                         "content-type: Multipart/Mixed; boundary=XyZ\r\n"
                         "\r\n"
                         "preamble\r\n"
                         "--XyZ\r\n"
                         "Content-Type: text/plain\r\n"
                         "\r\n"
                         "Hello fax\r\n"
                         "--XyZ\r\n"
                         "Content-Type: IMAGE/TIFF; name=\"../../x.tif\"\r\n"
                         "Content-Transfer-Encoding: BASE64\r\n"
                         "\r\n"
                         "SUkqAA==\r\n"
                         "--XyZ\r\n"
                         "Content-Type: text/plain\r\n"
                         "Content-Transfer-Encoding: quoted-printable\r\n"
                         "\r\n"
                         "=41b=\r\nc\r\n"
                         "--XyZ--\r\n";

TEST(MimeMessage, WalksLeavesWithScopedHeadersAndDecodes)
{
    const MimeMessage m = ParseMimeMessage(kMultipart);
    ASSERT_TRUE(m.parsed);
    EXPECT_EQ(m.subject, "Prés [g=Clients]");
    EXPECT_NE(m.from.find("op@example.com"), std::string::npos);
    ASSERT_EQ(m.leaves.size(), 3u);
    EXPECT_EQ(m.leaves[0].mimeType, "text/plain");
    EXPECT_EQ(m.leaves[0].encoding, MimeEncoding::SevenBit); // missing encoding = 7bit
    // The line end before a boundary belongs to the boundary, so the body comes without one.
    EXPECT_EQ(m.leaves[0].body, "Hello fax");
    EXPECT_EQ(m.leaves[1].mimeType, "image/tiff");
    // The name comes back exactly as sent, folder parts included. Code that makes a file from it
    // has to deal with those parts itself.
    EXPECT_EQ(m.leaves[1].fileName, "../../x.tif");
    EXPECT_EQ(m.leaves[1].encoding, MimeEncoding::Base64); // any letter case
    // The length is given because the decoded body ends in a zero byte, which a plain literal
    // would lose.
    EXPECT_EQ(m.leaves[1].body, std::string("II*\0", 4));
    EXPECT_EQ(m.leaves[2].body, "Abc");
}

TEST(MimeMessage, HostileStructureNeverCrashes)
{
    std::string nested = "Subject: deep\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n";
    // Each round opens a multipart inside the one before. After b0 to b999 the only text lies
    // below a thousand levels.
    for (int i = 1; i < 1000; ++i)
        nested += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i)
            + "\r\n\r\n";
    nested += "--b999\r\nContent-Type: text/plain\r\n\r\ndeep text\r\n";
    const std::string hugeHeader = "Subject: " + std::string(1 << 20, 'h') + "\r\n\r\nbody\r\n";
    const std::string garbage64 = std::string()
        + "Subject: g\r\nContent-Type: image/tiff\r\nContent-Transfer-Encoding: base64\r\n\r\n"
          "!!!*&^%$#@ not base64 ~~~\r\n";
    // With a missing or empty boundary, the bare "--" line in the body could be taken for a
    // delimiter. Both inputs must still be parsed to an end.
    const std::string noBoundary = std::string() + "Subject: nb\r\nContent-Type: multipart/mixed\r\n\r\n--\r\ntext\r\n";
    const std::string emptyBoundary
        = std::string() + "Subject: eb\r\nContent-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\n\r\n";
    for (const std::string* input :
        std::initializer_list<const std::string*> { &nested, &hugeHeader, &garbage64, &noBoundary, &emptyBoundary }) {
        const MimeMessage m = ParseMimeMessage(*input);
        EXPECT_TRUE(m.parsed);
        for (const MimeLeaf& leaf : m.leaves)
            EXPECT_LE(leaf.body.size(), input->size());
    }
    // Parts deeper than the limit are not walked.
    EXPECT_TRUE(ParseMimeMessage(nested).leaves.empty());
    MimeLimits deep;
    // A limit above the real depth reaches the single text part, which shows that only the default
    // limit kept it out before.
    deep.maxDepth = 2000;
    const MimeMessage all = ParseMimeMessage(nested, deep);
    ASSERT_EQ(all.leaves.size(), 1u);
    EXPECT_EQ(all.leaves[0].body, "deep text\r\n"); // no closing boundary: to the end
}

TEST(MimeMessage, PartsAboveTheCapComeWithoutBody)
{
    const std::string big = "Subject: s\r\nContent-Type: text/plain\r\n\r\n" + std::string(4096, 'x') + "\r\n";
    MimeLimits limits;
    limits.maxPartBytes = 1000;
    const MimeMessage m = ParseMimeMessage(big, limits);
    ASSERT_EQ(m.leaves.size(), 1u);
    // The part is still listed, so a caller can tell an oversized part (4096 characters against a
    // cap of 1000) from one that is really empty.
    EXPECT_TRUE(m.leaves[0].tooLarge);
    EXPECT_TRUE(m.leaves[0].body.empty());
}

} // namespace
