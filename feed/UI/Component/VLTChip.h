#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Button.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// A rounded toggle button: each tap flips its selected state. Its content
/// insets follow whether it shows an image. Main thread only.
///
/// Made in two phases: create() makes the object, then runs the virtual
/// initialize() (corner radius 8, clipping, system font 14, the toggle).
class VELOTRAFEED_EXPORT VLTChip : public platform::Button {
public:
    /// `init`, `initWithFrame:`
    static std::shared_ptr<VLTChip> create(platform::Rect frame = {});
    /// `initWithTitle:`
    static std::shared_ptr<VLTChip> createWithTitle(const std::string& title);
    explicit VLTChip(platform::Rect frame = {});

    virtual void initialize();

    /// `handleClick` - flips the selected state.
    void handleClick();

    /// `setTitle:` - the title of the normal state.
    void setTitle(std::optional<std::string> title);
    /// `setTitle:forState:`, `setImage:forState:` - the button's work, then the insets.
    void setTitle(std::optional<std::string> title, platform::ControlState state);
    void setImage(std::shared_ptr<platform::Image> image, platform::ControlState state);
    /// `setBackgroundColor:forState:` - a one-point image of the colour as
    /// that state's background image.
    void setBackgroundColor(const platform::Color& color, platform::ControlState state);
    using platform::Button::setBackgroundColor;

    /// Normal, highlighted and selected, in that order.
    void setBackgroundColor(const platform::Color& normal, const platform::Color& highlighted,
                            const platform::Color& selected);
    void setTitleColor(const platform::Color& normal, const platform::Color& highlighted,
                       const platform::Color& selected);
    void setIcon(std::shared_ptr<platform::Image> normal, std::shared_ptr<platform::Image> highlighted,
                 std::shared_ptr<platform::Image> selected);

    std::string className() const override { return "VLTChip"; }

private:
    /// `updateInsets` - with an image: content 8, 8, 8, 12 and title 0, 4,
    /// 0, -4; without: content 8, 12, 8, 12 (title insets kept).
    void updateInsets();
};

}  // namespace velotra
