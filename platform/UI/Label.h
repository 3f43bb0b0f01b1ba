#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/AttributedString.h>
#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Font.h>
#include <velotra/platform/UI/View.h>

#include <optional>
#include <string>

namespace velotra::platform {

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode { WordWrap = 0, CharWrap = 1, Clip = 2, TruncatingHead = 3, TruncatingTail = 4, TruncatingMiddle = 5 };

/// A text label. Interaction is off by default. Plain text and attributed text
/// are two views of one content: setting one replaces the other (the plain
/// text of attributed text is its string). Its size comes from the shared
/// TextMeasurer, with the font, kern and line spacing of the first run of
/// attributed text. Nothing draws: `drawTextInRect` is called by `display()`
/// (a test hook and what the demo's print would do), so subclasses that inset
/// their text (padded labels) can be checked.
class VELOTRAPLATFORM_EXPORT Label : public View {
public:
    Label();
    explicit Label(Rect frame);

    std::optional<std::string> text() const;
    void setText(std::optional<std::string> text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    /// 0: as many lines as the text needs. Default 1.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; }
    /// The width multi-line text wraps at for its intrinsic size (0: none).
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    /// The text's measured size on one line (numberOfLines 1) or wrapped at
    /// preferredMaxLayoutWidth.
    Size intrinsicContentSize() const override;
    /// The text's measured size within `size.width`.
    Size sizeThatFits(Size size) const override;

    /// textRectForBounds:limitedToNumberOfLines: — where the text goes: the
    /// measured size, vertically centred in `bounds`, placed by the alignment.
    virtual Rect textRectForBounds(Rect bounds, int numberOfLines) const;
    /// The drawing hook; the base records the rect (lastTextRect).
    virtual void drawTextInRect(Rect rect);
    /// Test hook: "draws" the label (drawTextInRect with the bounds).
    void display() { drawTextInRect(bounds()); }
    const std::optional<Rect>& lastTextRect() const { return lastTextRect_; }

protected:
    std::string describeContent() const override;
    /// The measured size of the current content within `width` (no limit when not positive).
    Size measureText(double width) const;

private:
    std::optional<std::string> text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::system(17);
    Color textColor_{0, 0, 0, 1};
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    std::optional<Rect> lastTextRect_;
};

}  // namespace velotra::platform
