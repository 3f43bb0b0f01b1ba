#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

namespace velotra::mivo_vast {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

// `word` at `i`: the position after it, else npos.
std::size_t expect(std::string_view text, std::size_t i, std::string_view word) {
    if (i == npos || text.substr(i, word.size()) != word) return npos;
    return i + word.size();
}

// The first match at or after a position, remembered: asked with positions
// that only grow (as a left-to-right scan does), every byte is looked at
// once, so a scan stays linear however many candidates share one line.
template <class Find>
class Forward {
public:
    explicit Forward(Find find) : find_(std::move(find)) {}
    // The first match (start, end) at or after `from`; start npos when none.
    std::pair<std::size_t, std::size_t> at(std::size_t from) {
        if (!searched_ || from < from_ || (found_.first != npos && found_.first < from)) {
            found_ = find_(from);
            from_ = from;
            searched_ = true;
        }
        return found_;
    }

private:
    Find find_;
    bool searched_ = false;
    std::size_t from_ = 0;
    std::pair<std::size_t, std::size_t> found_{npos, npos};
};

// Drops the ranges that a left-to-right scan of `buffer` finds, moving what
// is kept down in place. Everything moved lands before the scan's position,
// so what the scan reads ahead is still the text as it was; one buffer serves
// every step, with no new allocation and no second copy of the document.
class InPlaceCut {
public:
    explicit InPlaceCut(std::string& buffer) : buffer_(buffer) {}
    // Drops [from, to); `from` is at or after the end of the last range dropped.
    void cut(std::size_t from, std::size_t to) {
        keep(from);
        kept_ = to;
    }
    // Keeps the rest and shortens the buffer to what was kept.
    void finish() {
        keep(buffer_.size());
        buffer_.resize(write_);
    }

private:
    void keep(std::size_t upTo) {
        const std::size_t length = upTo - kept_;
        if (write_ != kept_ && length > 0) std::memmove(buffer_.data() + write_, buffer_.data() + kept_, length);
        write_ += length;
    }
    std::string& buffer_;
    std::size_t kept_ = 0;   // where the text not yet kept or dropped starts
    std::size_t write_ = 0;  // where the next kept byte goes
};

auto nextChar(std::string_view text, char c) {
    return Forward([text, c](std::size_t from) {
        const std::size_t at = text.find(c, from);
        return std::make_pair(at, at == npos ? npos : at + 1);
    });
}

// The first `<` at or after `from` where `closeAt` matches.
template <class Close>
auto nextClose(std::string_view text, Close closeAt) {
    return Forward([text, closeAt](std::size_t from) {
        for (std::size_t p = text.find('<', from); p != npos; p = text.find('<', p + 1))
            if (std::size_t end = closeAt(p); end != npos) return std::make_pair(p, end);
        return std::make_pair(npos, npos);
    });
}

// Removes every element of `text` (the whole of `buffer`) whose opening tag
// `openAt` matches at a `<` and whose closing tag is the first one after it
// with no line break in between.
template <class Open, class Close>
void removeOneLineElements(std::string& buffer, std::string_view text, Open openAt, Close closeAt) {
    auto newline = nextChar(text, '\n');
    auto close = nextClose(text, closeAt);
    InPlaceCut out(buffer);
    for (std::size_t p = text.find('<'); p != npos; p = text.find('<', p)) {
        const std::size_t contentStart = openAt(p);
        if (contentStart != npos) {
            const auto [closeStart, closeEnd] = close.at(contentStart);
            if (closeStart != npos && newline.at(contentStart).first > closeStart) {
                out.cut(p, closeEnd);
                p = closeEnd;
                continue;
            }
        }
        ++p;
    }
    out.finish();
}

void removeClickThroughs(std::string& buffer) {
    const std::string_view text = buffer;
    auto closingBracket = nextChar(text, '>');
    auto openAt = [&](std::size_t p) {  // <\s*ClickThrough[^>]*>
        std::size_t i = expect(text, skipSpace(text, p + 1), "ClickThrough");
        if (i == npos) return npos;
        return closingBracket.at(i).second;
    };
    auto closeAt = [text](std::size_t p) {  // <\s*/\s*ClickThrough\s*>
        std::size_t i = expect(text, skipSpace(text, p + 1), "/");
        i = expect(text, i == npos ? npos : skipSpace(text, i), "ClickThrough");
        return expect(text, i == npos ? npos : skipSpace(text, i), ">");
    };
    removeOneLineElements(buffer, text, openAt, closeAt);
}

// An optional quote, `body`, then the same quote: the position after it, else npos.
template <class Body>
std::size_t quoted(std::string_view text, std::size_t i, Body body) {
    const char quote = i < text.size() && (text[i] == '"' || text[i] == '\'') ? text[i] : '\0';
    if (quote) ++i;
    i = body(i);
    if (i == npos || !quote) return i;
    return i < text.size() && text[i] == quote ? i + 1 : npos;
}

void removeSkipTrackers(std::string& buffer) {
    const std::string_view text = buffer;
    auto openAt = [text](std::size_t p) {  // <\s*Tracking\s*event\s*=\s*(["']?)skip\1\s*>
        std::size_t i = expect(text, skipSpace(text, p + 1), "Tracking");
        i = expect(text, i == npos ? npos : skipSpace(text, i), "event");
        i = expect(text, i == npos ? npos : skipSpace(text, i), "=");
        if (i == npos) return npos;
        i = quoted(text, skipSpace(text, i), [text](std::size_t j) { return expect(text, j, "skip"); });
        return expect(text, i == npos ? npos : skipSpace(text, i), ">");
    };
    auto closeAt = [text](std::size_t p) {  // </\s*Tracking\s*>
        std::size_t i = expect(text, p, "</");
        i = expect(text, i == npos ? npos : skipSpace(text, i), "Tracking");
        return expect(text, i == npos ? npos : skipSpace(text, i), ">");
    };
    removeOneLineElements(buffer, text, openAt, closeAt);
}

// HH:MM:SS with an optional fraction: the position after it, else npos.
std::size_t timeAt(std::string_view text, std::size_t i) {
    for (const char* shape = "dd:dd:dd"; *shape; ++shape, ++i) {
        if (i >= text.size()) return npos;
        if (*shape == 'd' ? !isDigit(text[i]) : text[i] != *shape) return npos;
    }
    if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1])) {
        i += 2;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    return i;
}

void removeSkipOffsets(std::string& buffer) {
    const std::string_view text = buffer;
    InPlaceCut out(buffer);
    for (std::size_t p = text.find("skipoffset"); p != npos; p = text.find("skipoffset", p)) {
        std::size_t i = expect(text, skipSpace(text, p + 10), "=");
        if (i != npos) i = quoted(text, skipSpace(text, i), [text](std::size_t j) { return timeAt(text, j); });
        if (i == npos) {
            ++p;
            continue;
        }
        out.cut(p, i);
        p = i;
    }
    out.finish();
}

}  // namespace

std::string removeUiRelatedTags(std::string_view document) {
    // Each step reads what the one before it left, as three rewrites in a row
    // would, all in the one copy of the document that is returned.
    std::string buffer(document);
    removeClickThroughs(buffer);
    removeSkipOffsets(buffer);
    removeSkipTrackers(buffer);
    return buffer;
}

}  // namespace velotra::mivo_vast
