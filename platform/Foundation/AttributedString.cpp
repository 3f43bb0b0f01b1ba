/*
 * Keeps the text plus segments, each one a byte length with one attribute map, whose lengths add
 * up to the text size. Edits are built from substring and append. replace joins the part before,
 * the replacement and the part after. addAttribute rewrites a substring's attributes and replaces
 * it back. append ends in normalize, which drops empty segments and merges neighbours with equal
 * attributes.
 */
#include <velotra/platform/Foundation/AttributedString.h>

#include <algorithm>

namespace velotra::platform {

AttributedString::AttributedString(std::string text, Attributes attributes) : text_(std::move(text)) {
    // Empty text gets no segment, so no segment of length zero is created here.
    if (!text_.empty()) segments_.push_back({text_.size(), std::move(attributes)});
}

std::vector<AttributedString::Run> AttributedString::runs() const {
    std::vector<Run> out;
    std::size_t at = 0;
    for (const auto& s : segments_) {
        // Locations are running sums of the lengths: segments of 2, 1 and 11 give runs at 0, 2 and
        // 3.
        out.push_back({at, s.length, s.attributes});
        at += s.length;
    }
    return out;
}

Attributes AttributedString::attributesAt(std::size_t index) const {
    std::size_t at = 0;
    for (const auto& s : segments_) {
        // A linear scan. An index at or past the end matches no segment and falls through to empty
        // attributes.
        if (index < at + s.length) return s.attributes;
        at += s.length;
    }
    return {};
}

AttributedString AttributedString::substring(std::size_t location, std::size_t length) const {
    AttributedString out;
    // Clamping first keeps the subtraction below from underflowing. substring(50, 2) on a 14-byte
    // text becomes location 14, length 0, and so an empty result.
    location = std::min(location, text_.size());
    length = std::min(length, text_.size() - location);
    if (length == 0) return out;
    out.text_ = text_.substr(location, length);
    std::size_t end = location + length;
    std::size_t at = 0;
    for (const auto& s : segments_) {
        // Each segment adds its overlap with [location, end). With segments 2 red, 1 plain, 11
        // bold, substring(1, 3) takes 1 byte of each.
        std::size_t from = std::max(at, location);
        std::size_t to = std::min(at + s.length, end);
        if (from < to) out.segments_.push_back({to - from, s.attributes});
        at += s.length;
        if (at >= end) break;
    }
    return out;
}

void AttributedString::append(const AttributedString& other) {
    text_ += other.text_;
    segments_.insert(segments_.end(), other.segments_.begin(), other.segments_.end());
    normalize();
}

void AttributedString::append(std::string_view text, const Attributes& attributes) {
    append(AttributedString(std::string(text), attributes));
}

void AttributedString::replace(std::size_t location, std::size_t length, const AttributedString& replacement) {
    location = std::min(location, text_.size());
    length = std::min(length, text_.size() - location);
    AttributedString out = substring(0, location);
    out.append(replacement);
    // After clamping, location + length is at most the size, so the tail length cannot underflow.
    // The appends merge equal attributes at both seams.
    out.append(substring(location + length, text_.size() - location - length));
    *this = std::move(out);
}

void AttributedString::addAttribute(const std::string& name, const AttributeValue& value, std::size_t location,
                                    std::size_t length) {
    location = std::min(location, text_.size());
    length = std::min(length, text_.size() - location);
    if (length == 0) return;
    AttributedString middle = substring(location, length);
    // Only `name` is set, so each segment keeps its other attributes.
    for (auto& s : middle.segments_) s.attributes[name] = value;
    replace(location, length, middle);
}

void AttributedString::normalize() {
    std::vector<Segment> merged;
    for (auto& s : segments_) {
        // Zero-length segments, such as those from an empty replacement, are dropped so runs never
        // report empty runs.
        if (s.length == 0) continue;
        if (!merged.empty() && merged.back().attributes == s.attributes) {
            merged.back().length += s.length;
        } else {
            merged.push_back(std::move(s));
        }
    }
    segments_ = std::move(merged);
}

}  // namespace velotra::platform
