/*
 * Encodes bytes as standard Base64 with "=" padding, optionally broken into 64-character lines
 * joined by CRLF, and decodes it back. The decoder skips CR and LF, pushes six bits per symbol
 * into a buffer and emits a byte whenever eight are pending. The symbol count and the padding are
 * checked only at the end.
 */
#include <velotra/platform/Foundation/Base64.h>

#include <cstdint>

namespace velotra::platform {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 64;

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(std::string_view bytes, bool lineLength64) {
    std::string plain;
    plain.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes form a 24-bit number, first byte highest. Missing bytes count as zero,
        // and their output characters become "=": "f" (0x66) gives "Zg==".
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        std::size_t left = bytes.size() - i;
        if (left > 1) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (left > 2) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        plain += kAlphabet[(n >> 18) & 63];
        plain += kAlphabet[(n >> 12) & 63];
        plain += left > 1 ? kAlphabet[(n >> 6) & 63] : '=';
        plain += left > 2 ? kAlphabet[n & 63] : '=';
    }
    // Text of 64 characters or fewer gets no break at all.
    if (!lineLength64 || plain.size() <= kLineLength) return plain;
    std::string lines;
    lines.reserve(plain.size() + plain.size() / kLineLength * 2);
    for (std::size_t at = 0; at < plain.size(); at += kLineLength) {
        // Breaks go only between lines: 49 bytes give 68 characters, laid out as 64, CRLF, then 4.
        if (at > 0) lines += "\r\n";
        lines.append(plain, at, kLineLength);
    }
    return lines;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    int padding = 0;
    std::size_t symbols = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        ++symbols;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = valueOf(c);
        // A symbol after any "=" fails, so padding can only end the text: "Zg==Zg==" is refused.
        if (v < 0 || padding > 0) return std::nullopt;
        // The buffer is unsigned, so its old high bits just shift out; only the pending low bits
        // are read.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // The count includes "=" and leaves out line breaks. "Zg=" (3 symbols) fails on the count, and
    // "Z===" fails on padding above 2.
    if (symbols % 4 != 0 || padding > 2) return std::nullopt;
    return out;
}

}  // namespace velotra::platform
