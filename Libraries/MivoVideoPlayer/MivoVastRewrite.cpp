#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace velotra::mivo_vast {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Byte classes, looked up: the scan asks about every byte of every tag.
enum : unsigned char { kSpace = 1, kEndsName = 2, kStopsTagScan = 4 };
constexpr auto kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '\f', '\v'}) classes[c] = kSpace | kEndsName | kStopsTagScan;
    // Whitespace and the markup around names end a name.
    for (unsigned char c : {'/', '>', '=', '<', '"', '\''}) classes[c] = kEndsName;
    // What the scan of a tag's attributes stops at: its end, a quote, and
    // whitespace (an attribute's name may follow).
    for (unsigned char c : {'>', '"', '\''}) classes[c] |= kStopsTagScan;
    return classes;
}();

bool isSpace(char c) { return (kClasses[static_cast<unsigned char>(c)] & kSpace) != 0; }
bool endsName(char c) { return (kClasses[static_cast<unsigned char>(c)] & kEndsName) != 0; }
bool stopsTagScan(char c) { return (kClasses[static_cast<unsigned char>(c)] & kStopsTagScan) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first `c` at or after `from`, or npos. The gaps between markup and
// the values of attributes are mostly a few bytes: those are looked at here,
// where a call to memchr would cost more than the search; a longer run goes
// to memchr.
std::size_t findByte(std::string_view text, char c, std::size_t from) {
    constexpr std::size_t kInline = 16;
    const std::size_t stop = from + kInline < text.size() ? from + kInline : text.size();
    for (std::size_t i = from; i < stop; ++i)
        if (text[i] == c) return i;
    if (stop == text.size()) return npos;
    const void* found = std::memchr(text.data() + stop, c, text.size() - stop);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : npos;
}

std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

std::size_t nameEnd(std::string_view text, std::size_t i) {
    while (i < text.size() && !endsName(text[i])) ++i;
    return i;
}

// HH:MM:SS with an optional fraction, the whole of `value`.
bool isTime(std::string_view value) {
    std::size_t i = 0;
    for (const char* shape = "dd:dd:dd"; *shape; ++shape, ++i) {
        if (i >= value.size()) return false;
        if (*shape == 'd' ? !isDigit(value[i]) : value[i] != *shape) return false;
    }
    if (i == value.size()) return true;
    if (value[i] != '.' || i + 1 == value.size()) return false;
    for (++i; i < value.size(); ++i)
        if (!isDigit(value[i])) return false;
    return true;
}

// Drops ranges of a text found by a left-to-right scan and writes what is
// kept to `out`: either the text's own buffer, where what is kept moves down
// in place (everything moved lands before the scan's position, so what the
// scan reads ahead is still the text as it was), or an empty string, which
// takes what is kept and nothing else.
class Cut {
public:
    Cut(std::string_view text, std::string& out) : text_(text), out_(out), inPlace_(out.data() == text.data()) {}
    // Where the byte at input position `at` (not yet kept or dropped) lands.
    std::size_t mark(std::size_t at) const { return write_ + (at - kept_); }
    // Drops [from, to); `from` is at or after the end of the last range dropped.
    void cut(std::size_t from, std::size_t to) {
        keep(from);
        kept_ = to;
    }
    // Drops everything from input position `from`, which landed at `marked`,
    // to `to`, although part of it may have been kept already.
    void cutBack(std::size_t from, std::size_t marked, std::size_t to) {
        if (from >= kept_) return cut(from, to);
        write_ = marked;
        kept_ = to;
    }
    // Keeps the rest; `out` is then what was kept.
    void finish() {
        keep(text_.size());
        out_.resize(write_);
    }

private:
    void keep(std::size_t upTo) {
        const std::size_t length = upTo - kept_;
        if (!inPlace_) {
            out_.resize(write_);  // after a cut back
            out_.append(text_.data() + kept_, length);
        } else if (write_ != kept_ && length > 0) {
            std::memmove(out_.data() + write_, text_.data() + kept_, length);
        }
        write_ += length;
    }
    std::string_view text_;
    std::string& out_;
    bool inPlace_;
    std::size_t kept_ = 0;   // where the text not yet kept or dropped starts
    std::size_t write_ = 0;  // where the next kept byte goes
};

// Line breaks before a position, for positions that only grow: each byte is
// counted once. In place, what is kept moves down over the bytes behind the
// scan: readTo() counts them before they are overwritten.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : text_(text) {}
    std::size_t before(std::size_t at) {
        readTo(at);
        return lines_;
    }
    // Counts the line breaks before `at` that are not counted yet; `at` is
    // not past the next position asked about.
    void readTo(std::size_t at) {
        if (at <= counted_) return;
        const char* p = text_.data() + counted_;
        const char* end = text_.data() + at;
        while (p < end) {
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!p) break;
            ++lines_;
            ++p;
        }
        counted_ = at;
    }

private:
    std::string_view text_;
    std::size_t counted_ = 0;
    std::size_t lines_ = 0;
};

enum class Kind { Other, ClickThrough, Tracking };

constexpr std::string_view kClickThrough = "ClickThrough";
constexpr std::string_view kTracking = "Tracking";

// Whether the name that starts at `at` is `name`, whole. Names differ in
// their first bytes: a byte loop stops there, sooner than a call to memcmp.
bool nameIs(std::string_view text, std::size_t at, std::string_view name) {
    const std::size_t stop = at + name.size();
    if (stop > text.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k)
        if (text[at + k] != name[k]) return false;
    return stop == text.size() || endsName(text[stop]);
}

// The kind of the element whose name starts at `at`, told from its first
// bytes: only the two names looked for are matched, so the end of any other
// name is never looked for.
Kind kindAt(std::string_view text, std::size_t at) {
    if (nameIs(text, at, kClickThrough)) return Kind::ClickThrough;
    if (nameIs(text, at, kTracking)) return Kind::Tracking;
    return Kind::Other;
}

std::size_t nameLength(Kind kind) { return kind == Kind::ClickThrough ? kClickThrough.size() : kTracking.size(); }

// An open click-through or tracking element.
struct Open {
    Kind kind;
    bool remove;             // one the rewrite takes out when it closes on its line
    std::size_t start;       // input position of its "<"
    std::size_t marked;      // where that "<" landed
    std::size_t linesAfter;  // line breaks before the end of its opening tag
};

class Rewrite {
public:
    // `out` is `text`'s own string, or an empty one.
    Rewrite(std::string_view text, std::string& out) : text_(text), out_(text, out), lines_(text) {}

    void run() {
        std::size_t p = 0;
        while ((p = findByte(text_, '<', p)) != npos) {
            p = markupAt(p);
            if (p == npos) break;  // unterminated: the rest stays as it is
        }
        out_.finish();
    }

private:
    // Reads the markup at the "<" at `lt`: the position after it, or npos.
    std::size_t markupAt(std::size_t lt) {
        const char next = lt + 1 < text_.size() ? text_[lt + 1] : '\0';
        if (next == '!' || next == '?') {
            const std::string_view rest = text_.substr(lt);
            if (rest.starts_with("<!--")) return after(text_.find("-->", lt + 4), 3);
            if (rest.starts_with("<![CDATA[")) return after(text_.find("]]>", lt + 9), 3);
            if (next == '?') return after(text_.find("?>", lt + 2), 2);
            return after(text_.find('>', lt + 2), 1);
        }
        if (next == '/') return closingTag(lt, skipSpace(text_, lt + 2));
        const std::size_t i = skipSpace(text_, lt + 1);
        if (i < text_.size() && text_[i] == '/') return closingTag(lt, skipSpace(text_, i + 1));
        return openingTag(lt, i);
    }

    static std::size_t after(std::size_t found, std::size_t length) { return found == npos ? npos : found + length; }

    // Drops [from, to). What is kept below `from` may move over bytes whose
    // line breaks are not counted yet: they are counted first.
    void cut(std::size_t from, std::size_t to) {
        lines_.readTo(from);
        out_.cut(from, to);
    }

    std::size_t closingTag(std::size_t lt, std::size_t nameAt) {
        const Kind kind = kindAt(text_, nameAt);
        // Any other closing tag changes nothing: the scan goes on from its
        // name, which holds no "<".
        if (kind == Kind::Other) return nameAt;
        const std::size_t gt = skipSpace(text_, nameAt + nameLength(kind));
        if (gt >= text_.size() || text_[gt] != '>') return lt + 1;  // not a tag: text
        if (!lost_) {
            if (open_.empty() || open_.back().kind != kind) {
                lost_ = true;  // it closes nothing open: the structure is no longer known
                open_.clear();
            } else {
                const Open element = open_.back();
                open_.pop_back();
                // Counted to here, so nothing the cut moves is left to count.
                if (element.remove && lines_.before(lt) == element.linesAfter)
                    out_.cutBack(element.start, element.marked, gt + 1);
            }
        }
        return gt + 1;
    }

    std::size_t openingTag(std::size_t lt, std::size_t nameAt) {
        if (nameAt == text_.size() || endsName(text_[nameAt])) return lt + 1;  // "<" not followed by a name: text
        const Kind kind = kindAt(text_, nameAt);
        if (kind == Kind::Other) {
            // Most tags: nothing to do but find their end, unless an
            // attribute's name starts with an "s". The name itself holds
            // nothing the scan stops at.
            std::size_t i = nameAt;
            bool candidate = false;
            for (; i < text_.size(); ++i) {
                const char c = text_[i];
                if (!stopsTagScan(c)) continue;
                if (c == '>') break;
                if (c == '"' || c == '\'') {
                    i = findByte(text_, c, i + 1);
                    if (i == npos) return npos;
                } else if (i + 1 < text_.size() && text_[i + 1] == 's') {  // whitespace, then an "s"
                    candidate = true;
                    break;
                }
            }
            if (i >= text_.size()) return npos;
            if (!candidate) return i + 1;
        }

        // The attributes, to the tag's end; skip offsets to drop, and whether
        // the only other attribute is event="skip".
        cuts_.clear();
        std::size_t attributes = 0;
        bool eventSkip = false;
        std::size_t i = kind == Kind::Other ? nameEnd(text_, nameAt) : nameAt + nameLength(kind);
        bool selfClosing = false;
        for (;;) {
            i = skipSpace(text_, i);
            if (i >= text_.size()) return npos;
            if (text_[i] == '>') break;
            if (text_[i] == '/' && i + 1 < text_.size() && text_[i + 1] == '>') {
                selfClosing = true;
                ++i;
                break;
            }
            const std::size_t attrAt = i;
            const std::size_t attrStop = nameEnd(text_, i);
            if (attrStop == attrAt) {  // a stray byte: passed over
                ++i;
                continue;
            }
            std::size_t valueAt = npos, valueStop = npos;
            i = skipSpace(text_, attrStop);
            if (i < text_.size() && text_[i] == '=') {
                i = skipSpace(text_, i + 1);
                if (i >= text_.size()) return npos;
                if (text_[i] == '"' || text_[i] == '\'') {
                    const std::size_t close = findByte(text_, text_[i], i + 1);
                    if (close == npos) return npos;
                    valueAt = i + 1;
                    valueStop = close;
                    i = close + 1;
                } else {
                    valueAt = i;
                    while (i < text_.size() && !isSpace(text_[i]) && text_[i] != '>') ++i;
                    valueStop = i;
                }
            }
            const std::string_view name = text_.substr(attrAt, attrStop - attrAt);
            const std::string_view value =
                valueAt == npos ? std::string_view() : text_.substr(valueAt, valueStop - valueAt);
            if (name == "skipoffset" && valueAt != npos && isTime(value)) {
                cuts_.push_back({attrAt, i});
                continue;
            }
            ++attributes;
            eventSkip = name == "event" && value == "skip";
        }
        const std::size_t end = i + 1;

        const bool remove = kind == Kind::ClickThrough || (kind == Kind::Tracking && attributes == 1 && eventSkip);
        if (selfClosing && remove) {
            cut(lt, end);
            return end;
        }
        if (kind != Kind::Other && !selfClosing && !lost_) {
            if (open_.size() >= kMaxElementDepth) {
                lost_ = true;
                open_.clear();
            } else {
                open_.push_back(Open{kind, remove, lt, out_.mark(lt), lines_.before(end)});
            }
        }
        for (const auto& [from, to] : cuts_) cut(from, to);
        return end;
    }

    std::string_view text_;
    Cut out_;
    LineCounter lines_;
    std::vector<Open> open_;
    std::vector<std::pair<std::size_t, std::size_t>> cuts_;
    bool lost_ = false;  // no element is removed any more
};

}  // namespace

std::string removeUiRelatedTags(std::string_view document) {
    std::string kept;
    kept.reserve(document.size());
    Rewrite(document, kept).run();
    return kept;
}

void removeUiRelatedTagsInPlace(std::string& document) { Rewrite(document, document).run(); }

}  // namespace velotra::mivo_vast
