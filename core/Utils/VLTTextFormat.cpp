/*
 * Fills the first integer placeholder of text that must never reach printf. A single left-to-right
 * scan copies every other byte, turns "%%" into "%" and leaves any other '%' sequence literal.
 */
#include <velotra/core/Utils/VLTTextFormat.h>

namespace velotra {

namespace {

// Length of the integer placeholder starting at text[i] (which is '%'), or 0.
std::size_t integerPlaceholderLength(std::string_view text, std::size_t i) {
    std::size_t j = i + 1;
    std::size_t longs = 0;
    // At most two 'l's are taken, so in "%llld" the third 'l' is not 'd' and the sequence stays
    // literal.
    while (j < text.size() && text[j] == 'l' && longs < 2) {
        ++j;
        ++longs;
    }
    if (j < text.size() && (text[j] == 'd' || text[j] == 'i')) return j + 1 - i;
    return 0;
}

}  // namespace

std::string VLTFillFirstIntegerPlaceholder(std::string_view text, std::int64_t value) {
    std::string out;
    out.reserve(text.size() + 20);
    bool filled = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        // "%%" is consumed before any placeholder test, so "%d%%d" gives "4%d" and not a second
        // fill.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // Once filled, later placeholders fall through and their '%' is copied like plain text.
        if (const std::size_t n = filled ? 0 : integerPlaceholderLength(text, i); n > 0) {
            out += std::to_string(value);
            filled = true;
            i += n;
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace velotra
