/*
 * Sizes and places a label's text by measuring the current content with the shared TextMeasurer.
 * Plain and attributed text exclude each other: each setter clears the other. Each setter that
 * affects measurement invalidates the intrinsic size. Every sizing path funnels into measureText,
 * and single-line labels pass it width 0 so the text never wraps.
 */
#include <velotra/platform/UI/Label.h>

#include <velotra/platform/UI/TextMeasurer.h>

#include <variant>

namespace velotra::platform {

Label::Label() {
    userInteractionEnabled_ = false;
}

Label::Label(Rect frame) : View(frame) {
    userInteractionEnabled_ = false;
}

std::optional<std::string> Label::text() const {
    if (attributedText_) return attributedText_->string();
    return text_;
}

void Label::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    attributedText_.reset();
    invalidateIntrinsicContentSize();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    text_.reset();
    invalidateIntrinsicContentSize();
}

void Label::setFont(const Font& font) {
    font_ = font;
    invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts clamp to 0, which means as many lines as needed.
    numberOfLines_ = lines < 0 ? 0 : lines;
    invalidateIntrinsicContentSize();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    preferredMaxLayoutWidth_ = width;
    invalidateIntrinsicContentSize();
}

Size Label::measureText(double width) const {
    auto content = text();
    // Absent or empty text measures as zero size before any style is built.
    if (!content || content->empty()) return Size{};
    TextMeasurer::Style style{font_};
    if (attributedText_ && !attributedText_->empty()) {
        auto attributes = attributedText_->attributesAt(0);
        // Reads a numeric attribute stored as double or int64; any other type counts as absent, so
        // an int64 kern of 2 becomes 2.0.
        auto number = [&](const char* name) -> std::optional<double> {
            auto it = attributes.find(name);
            if (it == attributes.end()) return std::nullopt;
            if (auto* d = std::get_if<double>(&it->second)) return *d;
            if (auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*i);
            return std::nullopt;
        };
        // Only the first character's attributes are read. Font name, size and bold override font_
        // only when present with the right type.
        if (auto it = attributes.find(attribute::kFontName); it != attributes.end())
            if (auto* name = std::get_if<std::string>(&it->second)) style.font.name = *name;
        if (auto size = number(attribute::kFontSize)) style.font.pointSize = *size;
        if (auto it = attributes.find(attribute::kFontBold); it != attributes.end())
            if (auto* bold = std::get_if<bool>(&it->second)) style.font.bold = *bold;
        // Kern and line spacing default to 0 when missing, unlike the font fields, which keep
        // font_'s values.
        style.kern = number(attribute::kKern).value_or(0);
        style.lineSpacing = number(attribute::kLineSpacing).value_or(0);
    }
    return TextMeasurer::shared()->measure(*content, style, width, numberOfLines_);
}

Size Label::intrinsicContentSize() const {
    // Multi-line labels wrap at preferredMaxLayoutWidth; at its default 0 the measurer gets no
    // width limit.
    return measureText(numberOfLines_ == 1 ? 0 : preferredMaxLayoutWidth_);
}

Size Label::sizeThatFits(Size size) const {
    return measureText(numberOfLines_ == 1 ? 0 : size.width);
}

Rect Label::textRectForBounds(Rect bounds, int) const {
    Size text = measureText(numberOfLines_ == 1 ? 0 : bounds.width());
    // Clamped to the bounds so the offsets below stay non-negative: a 300-wide text in 200-wide
    // bounds gets x = minX even when centred.
    text.width = std::min(text.width, bounds.width());
    text.height = std::min(text.height, bounds.height());
    double x = bounds.minX();
    // Only Center and Right shift x; Left, Justified and Natural all start at minX.
    if (alignment_ == TextAlignment::Center)
        x += (bounds.width() - text.width) / 2;
    else if (alignment_ == TextAlignment::Right)
        x += bounds.width() - text.width;
    // Always vertically centred: a 20-high text in 50-high bounds starts 15 below minY.
    double y = bounds.minY() + (bounds.height() - text.height) / 2;
    return Rect{{x, y}, text};
}

void Label::drawTextInRect(Rect rect) {
    // Goes through the virtual textRectForBounds, so a subclass override decides what lastTextRect
    // reports.
    lastTextRect_ = textRectForBounds(rect, numberOfLines_);
}

std::string Label::describeContent() const {
    auto content = text();
    // Attributed text is described by its plain string, through text().
    if (!content) return {};
    return "text=\"" + *content + "\"";
}

}  // namespace velotra::platform
