/*
 * Estimates the laid-out size of text from character counts alone, and keeps one process-wide
 * measurer that callers fetch and tests replace. measure splits the text at newlines, wraps each
 * paragraph greedily at spaces when a width limit is set, and collects one width per line. It then
 * trims the list to the line limit and derives the height from the line count. shared and
 * setShared both go through one mutex-guarded slot that is allocated once and never freed.
 */
#include <velotra/platform/UI/TextMeasurer.h>


#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace velotra::platform {
namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<TextMeasurer> measurer;
};

Slot& slot() {
    static Slot* s = new Slot;  // lives for the process
    return *s;
}

// Code points of a UTF-8 text (continuation bytes do not count).
std::size_t codePoints(std::string_view text) {
    // A byte counts unless its top two bits are 10, the UTF-8 continuation pattern, so a two-byte
    // character such as é counts once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

Size TextMeasurer::measure(std::string_view text, const Style& style, double maxWidth, int maxLines) const {
    const double charWidth = style.font.pointSize / 2 + style.kern;
    // Kern falls only between characters: with point size 10 and kern 1, charWidth is 6 and three
    // characters measure 3*6-1 = 17.
    auto width = [&](std::size_t chars) { return chars == 0 ? 0.0 : chars * charWidth - style.kern; };
    std::vector<double> lines;
    std::size_t start = 0;
    // The <= lets empty text yield one empty paragraph, and a trailing newline yields a final
    // empty line: "a\n" gives lines "a" and "".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (maxWidth <= 0 || width(codePoints(paragraph)) <= maxWidth) {
            lines.push_back(width(codePoints(paragraph)));
        } else {
            // Greedy wrap at spaces; long words break between characters.
            std::size_t perLine = std::max<std::size_t>(1, static_cast<std::size_t>((maxWidth + style.kern) / charWidth));
            // perLine inverts width(): maxWidth 20, kern 1, charWidth 6 gives (20+1)/6 = 3
            // characters, and at least 1. used counts the characters on the current line,
            // including single separating spaces.
            std::size_t used = 0;
            std::size_t pos = 0;
            while (pos < paragraph.size()) {
                std::size_t next = paragraph.find(' ', pos);
                std::string_view word = paragraph.substr(pos, next == std::string_view::npos ? paragraph.npos : next - pos);
                std::size_t w = codePoints(word);
                // A word after others on the line needs one space before it.
                std::size_t needed = used == 0 ? w : used + 1 + w;
                if (needed <= perLine) {
                    used = needed;
                } else {
                    if (used > 0) lines.push_back(width(used));
                    // A word longer than a line fills whole lines, and its remainder starts the
                    // next line.
                    while (w > perLine) {
                        lines.push_back(width(perLine));
                        w -= perLine;
                    }
                    used = w;
                }
                if (next == std::string_view::npos) break;
                pos = next + 1;
            }
            // The last line is kept even when it is empty.
            lines.push_back(width(used));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (maxLines > 0 && lines.size() > static_cast<std::size_t>(maxLines)) lines.resize(static_cast<std::size_t>(maxLines));
    double w = 0;
    for (double line : lines) w = std::max(w, line);
    if (maxWidth > 0) w = std::min(w, maxWidth);
    // Empty text collected one zero-width line but counts as zero lines, so its height is 0.
    double lineCount = text.empty() ? 0 : static_cast<double>(lines.size());
    double h = lineCount * style.font.lineHeight() + std::max(0.0, lineCount - 1) * style.lineSpacing;
    return Size{std::ceil(w), std::ceil(h)};
}

std::shared_ptr<TextMeasurer> TextMeasurer::shared() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // Created lazily, so after setShared(nullptr) the next call builds a fresh default.
    if (!s.measurer) s.measurer = std::make_shared<TextMeasurer>();
    return s.measurer;
}

void TextMeasurer::setShared(std::shared_ptr<TextMeasurer> measurer) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.measurer = std::move(measurer);
}

}  // namespace velotra::platform
