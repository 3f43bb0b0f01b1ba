#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>

namespace velotra::platform {

/// A spinner as a flag: animating or not. Stopped, it hides itself when
/// hidesWhenStopped is on (the default).
class VELOTRAPLATFORM_EXPORT ActivityIndicatorView : public View {
public:
    /// The phone's numbering: large white 0, white 1, gray 2, medium 100, large 101.
    enum class Style { WhiteLarge = 0, White = 1, Gray = 2, Medium = 100, Large = 101 };

    explicit ActivityIndicatorView(Style style = Style::Medium);

    Style style() const { return style_; }
    void setStyle(Style style) { style_ = style; }
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> color) { color_ = color; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size intrinsicContentSize() const override;

protected:
    std::string describeContent() const override { return animating_ ? "animating" : "stopped"; }

private:
    Style style_;
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace velotra::platform
