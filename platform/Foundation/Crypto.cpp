/*
 * Computes MD5 and SHA-1 digests with OpenSSL's one-shot EVP_Digest, and writes bytes as
 * lower-case hex. Every digest entry point goes through the digest helper, which logs and reports
 * false when the engine fails. On failure the array forms return zeros and the hex forms return an
 * empty string.
 */
#include <velotra/platform/Foundation/Crypto.h>

#include <velotra/platform/Foundation/Log.h>

#include <openssl/evp.h>

namespace velotra::platform {
namespace {

// Fills `out` (zeros on failure) and answers whether the engine worked.
template <std::size_t N>
bool digest(const EVP_MD* md, std::span<const std::uint8_t> bytes, const char* name,
            std::array<std::uint8_t, N>& out) {
    // The output is zeroed before any check, so every failure path leaves all-zero bytes.
    out.fill(0);
    unsigned char buffer[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A digest of any length other than N counts as a failure, because out holds exactly N bytes.
    if (!md || EVP_Digest(bytes.data(), bytes.size(), buffer, &length, md, nullptr) != 1 || length != N) {
        std::string line("crypto: ");
        line.append(name).append(" digest is unavailable");
        log::write(line);
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) out[i] = buffer[i];
    return true;
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
    // Views the text's own memory as bytes without copying, so embedded zero bytes are hashed too;
    // the view lives only as long as the text does.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Crypto::MD5Digest Crypto::md5(std::span<const std::uint8_t> bytes) {
    MD5Digest d;
    digest(EVP_md5(), bytes, "MD5", d);
    return d;
}

Crypto::MD5Digest Crypto::md5(std::string_view bytes) { return md5(asBytes(bytes)); }

std::string Crypto::md5Hex(std::span<const std::uint8_t> bytes) {
    MD5Digest d;
    return digest(EVP_md5(), bytes, "MD5", d) ? hex(d) : std::string();
}

std::string Crypto::md5Hex(std::string_view bytes) { return md5Hex(asBytes(bytes)); }

Crypto::SHA1Digest Crypto::sha1(std::span<const std::uint8_t> bytes) {
    SHA1Digest d;
    digest(EVP_sha1(), bytes, "SHA-1", d);
    return d;
}

Crypto::SHA1Digest Crypto::sha1(std::string_view bytes) { return sha1(asBytes(bytes)); }

std::string Crypto::sha1Hex(std::span<const std::uint8_t> bytes) {
    SHA1Digest d;
    return digest(EVP_sha1(), bytes, "SHA-1", d) ? hex(d) : std::string();
}

std::string Crypto::sha1Hex(std::string_view bytes) { return sha1Hex(asBytes(bytes)); }

std::string Crypto::hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // The high nibble comes first: the byte 0x3A gives '3' then 'a'.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

}  // namespace velotra::platform
