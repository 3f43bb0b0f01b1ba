/*
 * Turns optional text into a platform URL: a direct parse first and, if that fails, a parse of a
 * percent-encoded copy. The text is split at every "?", each piece goes through encodePiece with
 * one shared fragment flag, and the "?" marks are put back between the pieces. Character classes
 * are fixed ASCII tests, so the output does not change with the process locale. A std::exception
 * thrown along the way gives nullopt.
 */
#include <velotra/native/Utils/VLTURLConverter.h>

#include <exception>

namespace velotra {
namespace {

// ASCII only, whatever the process's locale says is a letter or a digit.
bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(unsigned char c) { return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The cast to unsigned char means no byte above 0x7F counts as a hex digit; both letter cases of
// A-F are accepted.
bool isHex(char c) {
    const auto u = static_cast<unsigned char>(c);
    return isAsciiDigit(u) || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// What a URL query allows: unreserved characters, sub-delimiters, ":", "@",
// "/" and "?".
bool allowedInQuery(unsigned char c) {
    if (isAsciiAlnum(c)) return true;
    switch (c) {
        case '-': case '.': case '_': case '~':
        case '!': case '$': case '&': case '\'': case '(': case ')':
        case '*': case '+': case ',': case ';': case '=':
        case ':': case '@': case '/': case '?':
            return true;
        default:
            return false;
    }
}

// Percent-encodes `piece`; a valid escape stays, and so does the first "#"
// of the whole text (`fragmentSeen` carries that across pieces).
void encodePiece(const std::string& piece, bool& fragmentSeen, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const auto c = static_cast<unsigned char>(piece[i]);
        // An escape needs two more bytes, hence i + 2 < size. In "50%25 off&r=%zz", "%25" is kept,
        // while "%zz" falls through and its "%" becomes "%25".
        if (c == '%' && i + 2 < piece.size() && isHex(piece[i + 1]) && isHex(piece[i + 2])) {
            out += piece.substr(i, 3);
            i += 2;
            continue;
        }
        // Only the first "#" of the whole text stays literal. Any later "#" fails allowedInQuery
        // and becomes "%23".
        if (c == '#' && !fragmentSeen) {
            fragmentSeen = true;
            out += '#';
            continue;
        }
        if (allowedInQuery(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Two uppercase hex digits, high nibble first. A space (0x20) gives "%20", and the
            // UTF-8 bytes ED 95 9C give "%ED%95%9C".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
}

}  // namespace

std::optional<platform::URL> VLTURLConverter::stringToURL(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    try {
        // Text that already parses is returned as it stands, so its own escapes are never encoded
        // twice.
        if (auto url = platform::URL::parse(*text)) return url;
        std::string encoded;
        bool fragmentSeen = false;
        std::size_t start = 0;
        for (;;) {
            const auto mark = text->find('?', start);
            encodePiece(text->substr(start, mark == std::string::npos ? std::string::npos : mark - start),
                        fragmentSeen, encoded);
            if (mark == std::string::npos) break;
            encoded += '?';
            start = mark + 1;
        }
        // The encoded text can still fail to parse, and then parse's nullopt is the answer.
        return platform::URL::parse(encoded);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace velotra
