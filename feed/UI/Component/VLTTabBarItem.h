#pragma once

#include <velotra/VelotraFeedExport.h>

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

/// One tab of a VLTTabBar: an optional icon and a title, centred as one group.
/// The icon is shown as a template, so it takes the title's colour. The bar
/// hands the item its colours and its selection. Main thread only.
///
/// Made in two phases: tabBarItemWithTitle() makes the object, then runs the
/// virtual initialize() (setupAttribute, then setupView).
class VELOTRAFEED_EXPORT VLTTabBarItem : public platform::View {
public:
    /// `+tabBarItemWithTitle:iconImage:` - a null icon lays the title out alone.
    static std::shared_ptr<VLTTabBarItem> tabBarItemWithTitle(std::string title,
                                                              std::shared_ptr<platform::Image> iconImage);
    VLTTabBarItem(std::string title, std::shared_ptr<platform::Image> iconImage);

    virtual void initialize();

    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected);
    const std::string& title() const { return title_; }
    /// The icon as given, redrawn as a template; null when none.
    const std::shared_ptr<platform::Image>& iconImage() const { return iconImage_; }
    platform::Color selectedTextColor() const { return selectedTextColor_; }
    void setSelectedTextColor(const platform::Color& color);
    platform::Color normalTextColor() const { return normalTextColor_; }
    void setNormalTextColor(const platform::Color& color);

    const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

    void layoutSubviews() override;
    std::string className() const override { return "VLTTabBarItem"; }

protected:
    virtual void setupAttribute();
    virtual void setupView();

private:
    void invalidate();
    void layoutWithIcon();
    void layoutWithoutIcon();

    std::string title_;
    std::shared_ptr<platform::Image> iconImage_;
    bool selected_ = false;
    platform::Color selectedTextColor_;
    platform::Color normalTextColor_;
    std::shared_ptr<platform::ImageView> iconView_;
    std::shared_ptr<platform::Label> titleLabel_;
};

}  // namespace velotra
