#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>

#include <memory>
#include <optional>

namespace velotra::platform {

/// A blur over what lies behind, recorded by style. Its content goes into
/// contentView, which fills it.
class VELOTRAPLATFORM_EXPORT VisualEffectView : public View {
public:
    /// The phone's numbering: extra light 0, light 1, dark 2, regular 4, prominent 5.
    enum class BlurStyle { ExtraLight = 0, Light = 1, Dark = 2, Regular = 4, Prominent = 5 };

    /// initWithEffect: — nil: no effect.
    explicit VisualEffectView(std::optional<BlurStyle> blur = std::nullopt);

    std::optional<BlurStyle> blurStyle() const { return blur_; }
    void setBlurStyle(std::optional<BlurStyle> blur) { blur_ = blur; }
    /// Made when the view is first asked for it; it fills the view.
    std::shared_ptr<View> contentView();

    void layoutSubviews() override;

protected:
    std::string describeContent() const override;

private:
    std::optional<BlurStyle> blur_;
    std::shared_ptr<View> content_;
};

}  // namespace velotra::platform
