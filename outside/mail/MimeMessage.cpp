/*
 * Parses a raw e-mail with GMime and copies what is wanted into plain C++ structures.
 * ParseMimeMessage reads the sender and subject, then Walk goes down the multipart tree and passes
 * each leaf to TakeLeaf, which appends it to the result in message order. The limits on depth and
 * part size are applied on the way. GMime objects stay inside this code: everything returned is a
 * copy, so the message is released only after the walk.
 */
#include "outside/mail/MimeMessage.h"

#include <mutex>

#include <gmime/gmime.h>

namespace {

MimeEncoding EncodingOf(GMimeContentEncoding e)
{
    switch (e) {
    // A part that names no encoding counts as 7bit, which is the MIME default.
    case GMIME_CONTENT_ENCODING_DEFAULT:
    case GMIME_CONTENT_ENCODING_7BIT:
        return MimeEncoding::SevenBit;
    case GMIME_CONTENT_ENCODING_8BIT:
        return MimeEncoding::EightBit;
    case GMIME_CONTENT_ENCODING_BINARY:
        return MimeEncoding::Binary;
    case GMIME_CONTENT_ENCODING_BASE64:
        return MimeEncoding::Base64;
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
        return MimeEncoding::QuotedPrintable;
    default:
        return MimeEncoding::Other;
    }
}

std::string Lower(std::string s)
{
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 become
    // where char is signed.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void TakeLeaf(GMimePart* part, const MimeLimits& limits, MimeMessage& out)
{
    MimeLeaf leaf;
    GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(part));
    // GMime allocates this string for the caller, hence the g_free; the file name below still
    // belongs to the part and is only copied.
    if (char* mime = type ? g_mime_content_type_get_mime_type(type) : nullptr) {
        leaf.mimeType = Lower(mime);
        g_free(mime);
    }
    if (const char* name = g_mime_part_get_filename(part))
        leaf.fileName = name;
    leaf.encoding = EncodingOf(g_mime_part_get_content_encoding(part));
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* raw = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    // Decoding never makes a body longer than its encoded form, so the raw length bounds it.
    const gint64 rawLength = raw ? g_mime_stream_length(raw) : 0;
    // A length of -1 means that GMime could not tell, and is treated as too large. The test uses
    // the encoded size, so with the default limit of 16 MiB a 20 MiB Base64 body is left out
    // although it would decode to about 15 MiB. Type, name and encoding are still recorded.
    if (rawLength < 0 || std::size_t(rawLength) > limits.maxPartBytes) {
        leaf.tooLarge = true;
    } else if (content) {
        GByteArray* bytes = g_byte_array_new();
        GMimeStream* sink = g_mime_stream_mem_new_with_byte_array(bytes);
        // The sink must not own the array, because the decoded bytes are read from it after the
        // sink is released.
        g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(sink), FALSE);
        g_mime_data_wrapper_write_to_stream(content, sink);
        g_object_unref(sink);
        leaf.body.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
        g_byte_array_free(bytes, TRUE);
    }
    out.leaves.push_back(std::move(leaf));
}

// Goes depth first, with the top part at depth 0; with the default limit of 32, a part at depth 32
// is still taken and one at 33 is skipped without any mark in the result. The limit also bounds
// the recursion.
void Walk(GMimeObject* object, int depth, const MimeLimits& limits, MimeMessage& out)
{
    if (!object || depth > limits.maxDepth)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            Walk(g_mime_multipart_get_part(multipart, i), depth + 1, limits, out);
    } else if (GMIME_IS_PART(object)) {
        TakeLeaf(GMIME_PART(object), limits, out);
    }
    // A forwarded message (message/rfc822) is another sender's mail: it is not walked.
}

} // namespace

MimeMessage ParseMimeMessage(const std::string& bytes, const MimeLimits& limits)
{
    static std::once_flag started;
    // GMime must be initialised before its first use, and call_once lets several threads make that
    // first call together.
    std::call_once(started, [] { g_mime_init(); });
    MimeMessage out;
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference to the stream, so this one can go at once.
    g_object_unref(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    // An empty result with parsed still false tells the caller that this was no readable message.
    if (!message)
        return out;
    out.parsed = true;
    if (const char* subject = g_mime_message_get_subject(message))
        out.subject = subject;
    if (InternetAddressList* from = g_mime_message_get_from(message)) {
        // FALSE asks for the readable form instead of the encoded header form; the string is the
        // caller's to free.
        if (char* text = internet_address_list_to_string(from, nullptr, FALSE)) {
            out.from = text;
            g_free(text);
        }
    }
    Walk(g_mime_message_get_mime_part(message), 0, limits, out);
    g_object_unref(message);
    return out;
}
