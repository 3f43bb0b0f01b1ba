#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Color.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velotra::platform {

/// One attribute value: text (a font name, ...), a number, a flag or a colour.
using AttributeValue = std::variant<std::string, double, std::int64_t, bool, Color>;
/// Attributes of a run of text, by name.
using Attributes = std::map<std::string, AttributeValue>;

/// Common attribute names.
namespace attribute {
inline constexpr const char* kForegroundColor = "foregroundColor";  // Color
inline constexpr const char* kBackgroundColor = "backgroundColor";  // Color
inline constexpr const char* kFontName = "fontName";                // std::string
inline constexpr const char* kFontSize = "fontSize";                // double, points
inline constexpr const char* kFontBold = "fontBold";                // bool
inline constexpr const char* kKern = "kern";                        // double, points between characters
inline constexpr const char* kStrikethroughStyle = "strikethroughStyle";  // std::int64_t, 1 = single line
inline constexpr const char* kLineSpacing = "paragraphLineSpacing";       // double, points between lines
inline constexpr const char* kAlignment = "paragraphAlignment";           // std::int64_t, TextAlignment value
inline constexpr const char* kLineBreakMode = "paragraphLineBreakMode";   // std::int64_t, LineBreakMode value
}  // namespace attribute

/// Text whose runs carry attributes. A value type. Offsets and lengths count
/// bytes of the UTF-8 text.
class VELOTRAPLATFORM_EXPORT AttributedString {
public:
    /// A run: `length` bytes of the text with one set of attributes.
    struct Run {
        std::size_t location = 0;
        std::size_t length = 0;
        Attributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, Attributes attributes = {});

    const std::string& string() const { return text_; }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    /// The runs in order; adjacent runs always differ in their attributes.
    std::vector<Run> runs() const;

    /// The attributes at a byte offset (empty past the end).
    Attributes attributesAt(std::size_t index) const;

    /// The part [location, location + length), clamped to the text.
    AttributedString substring(std::size_t location, std::size_t length) const;

    void append(const AttributedString& other);
    void append(std::string_view text, const Attributes& attributes = {});

    /// Replaces [location, location + length) (clamped) by `replacement`,
    /// which keeps its own attributes.
    void replace(std::size_t location, std::size_t length, const AttributedString& replacement);

    /// Sets one attribute over [location, location + length) (clamped).
    void addAttribute(const std::string& name, const AttributeValue& value, std::size_t location, std::size_t length);

    friend bool operator==(const AttributedString& a, const AttributedString& b) {
        return a.text_ == b.text_ && a.runs() == b.runs();
    }

private:
    struct Segment {
        std::size_t length;
        Attributes attributes;
    };
    void normalize();

    std::string text_;
    std::vector<Segment> segments_;  // cover text_ exactly
};

}  // namespace velotra::platform
