#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/View.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

namespace platform {
class ImageView;
class Label;
}  // namespace platform

/// A banner with a two-line text block on the left (a bold title over a
/// blue description) and a 48 x 48 icon on the right. The texts and the icon
/// are the caller's; the banner has no defaults. Main thread only.
///
/// Made in two phases: create() makes the view and then runs the virtual
/// initialize(), which builds the subviews (setupView) and their constraints
/// (setupLayout); a subclass extends initialize().
class VELOTRA_EXPORT MivoNativeBannerComponent : public platform::View {
public:
    /// `init`, `initWithFrame:`
    static std::shared_ptr<MivoNativeBannerComponent> create(platform::Rect frame = {});
    explicit MivoNativeBannerComponent(platform::Rect frame = {});

    /// Builds the views, then their layout. Called once by create().
    virtual void initialize();

    /// `setTitle:`, `setBody:`, `setIcon:`: straight into the label or image view.
    void setTitle(std::optional<std::string> title);
    void setBody(std::optional<std::string> body);
    void setIcon(std::shared_ptr<platform::Image> icon);
    std::optional<std::string> title() const;
    std::optional<std::string> body() const;
    std::shared_ptr<platform::Image> icon() const;

    /// `setBackgroundColor:cornerRadius:` - the banner's colour and its layer's corner radius.
    void setBackgroundColor(const platform::Color& color, double cornerRadius);
    using platform::View::setBackgroundColor;

    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<platform::View>& textContainer() const { return textContainer_; }
    const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }

    std::string className() const override { return "MivoNativeBannerComponent"; }

protected:
    virtual void setupView();
    virtual void setupLayout();

private:
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Label> descriptionLabel_;
    std::shared_ptr<platform::View> textContainer_;
    std::shared_ptr<platform::ImageView> iconView_;
};

}  // namespace velotra
