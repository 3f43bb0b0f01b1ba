#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/View.h>

#include <memory>
#include <string>

namespace velotra {

namespace platform {
class ImageView;
class Label;
}  // namespace platform

/// An icon tile for hosts: a 20-point icon over a title, 56 x 56; a tap
/// toggles a round grey background and a bold title. The feed itself makes
/// none. Main thread only.
///
/// Made in two phases: create() makes the object, then runs the virtual
/// initialize() (setupAttributes, setupView, setupLayout).
class VELOTRAFEED_EXPORT VLTGridItem : public platform::View {
public:
    /// `initWithTitle:icon:`
    static std::shared_ptr<VLTGridItem> create(std::string title, std::shared_ptr<platform::Image> icon);
    VLTGridItem(std::string title, std::shared_ptr<platform::Image> icon);

    virtual void initialize();

    const std::string& title() const { return title_; }
    const std::shared_ptr<platform::Image>& icon() const { return icon_; }
    const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

    /// `handleTapGesture` - shows the background and a bold title, or hides
    /// the background and puts the regular title back.
    void handleTapGesture();

    platform::Size intrinsicContentSize() const override { return platform::Size{56, 56}; }
    std::string className() const override { return "VLTGridItem"; }

protected:
    virtual void setupAttributes();
    virtual void setupView();
    virtual void setupLayout();

private:
    std::string title_;
    std::shared_ptr<platform::Image> icon_;
    std::shared_ptr<platform::View> backgroundView_;
    std::shared_ptr<platform::ImageView> iconView_;
    std::shared_ptr<platform::Label> titleLabel_;
};

}  // namespace velotra
