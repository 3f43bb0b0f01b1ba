#pragma once

// Case rules of protocol text (schemes, hosts, header and parameter names,
// keywords): ASCII letters only, whatever the process's locale. No state.

#include <string>
#include <string_view>

namespace velotra::platform {

/// `c` with A-Z turned into a-z; every other byte as it is.
constexpr char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// `text` with A-Z turned into a-z; every other byte (UTF-8 included) as it is.
inline std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

/// Whether `a` and `b` are the same text when ASCII letters are compared
/// without case.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

}  // namespace velotra::platform
