/*
 * Turns a secret into text that fits in a settings value and back again, using libsodium's
 * secretbox with a key read from a file. Sealing makes the key file when there is none, while
 * unsealing only reads it, so a missing key yields nothing instead of a new key that could not
 * open the value. The sealed text is the marker followed by unpadded URL-safe base64 of nonce, tag
 * and ciphertext, in that order.
 */
#include "outside/platform/ProtectedData.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "outside/platform/SafeFile.h"

namespace protecteddata {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool ReadFully(int fd, unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        // End of file before size bytes is a failure too, so a partly filled key is never used.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool ReadKey(const std::string& keyFile, Key& key)
{
    // A symbolic link in the last place of the path makes this fail. The checks below use the
    // descriptor, so they apply to the very file that is read.
    const int fd = ::open(keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok
        = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size == off_t(key.size());
    // A key others can read protects nothing: tighten it rather than go on using it open.
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ok = ok && ReadFully(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

// Written under a temporary name and linked into place, so that two writers never leave a
// half-written key and the first key made wins.
bool CreateKey(const std::string& keyFile, Key& key)
{
    randombytes_buf(key.data(), key.size());
    return files::CreateFileContents(
        keyFile, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), nullptr, S_IRUSR | S_IWUSR);
}

bool LoadOrCreateKey(const std::string& keyFile, Key& key)
{
    if (ReadKey(keyFile, key))
        return true;
    struct stat st { };
    // lstat also sees a dangling link, which therefore counts as there.
    if (::lstat(keyFile.c_str(), &st) == 0)
        return false; // there, but not usable: never replace it (its secrets would be lost)
    // If another process makes the key first, creation fails and the second read replaces our
    // random bytes with that key.
    return CreateKey(keyFile, key) || ReadKey(keyFile, key);
}

bool Ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool IsSealed(std::string_view stored)
{
    return stored.substr(0, kSealMarker.size()) == kSealMarker;
}

std::optional<std::string> Seal(const std::string& keyFile, std::string_view clear)
{
    Key key {};
    if (!Ready() || !LoadOrCreateKey(keyFile, key))
        return std::nullopt;
    // With a 24-byte nonce and a 16-byte tag, a 4-byte secret takes 44 bytes, or 59 base64
    // characters after the marker.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
    unsigned char* nonce = box.data();
    // A nonce must not repeat under one key, so each call draws a new one and equal secrets seal
    // to different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.data()),
        clear.size(), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length counts the closing NUL, which is cut off here.
    text.resize(text.find('\0'));
    return std::string(kSealMarker) + text;
}

std::optional<std::string> Unseal(const std::string& keyFile, std::string_view stored)
{
    if (!IsSealed(stored))
        return std::string(stored);
    const std::string_view text = stored.substr(kSealMarker.size());
    std::vector<unsigned char> box(text.size());
    size_t size = 0;
    // The minimum size keeps the subtraction for the clear text's length from wrapping below zero.
    if (!Ready()
        || sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &size, nullptr,
               sodium_base64_VARIANT_URLSAFE_NO_PADDING)
            != 0
        || size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    Key key {};
    if (!ReadKey(keyFile, key))
        return std::nullopt;
    std::string clear(size - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
        box.data() + crypto_secretbox_NONCEBYTES, size - crypto_secretbox_NONCEBYTES, box.data(), key.data());
    sodium_memzero(key.data(), key.size());
    if (opened != 0)
        return std::nullopt;
    return clear;
}

} // namespace protecteddata
