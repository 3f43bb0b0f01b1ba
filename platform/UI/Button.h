#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/AttributedString.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velotra::platform {

/// A button: per-state title, attributed title, title colour, image,
/// background image and background colour. A value for a state that has
/// none falls back to the normal state's. Its title label and image view are
/// subviews that show the values of the current state.
class VELOTRAPLATFORM_EXPORT Button : public Control {
public:
    enum class Type { Custom = 0, System = 1 };

    explicit Button(Type type = Type::Custom);
    explicit Button(Rect frame, Type type = Type::Custom);

    Type buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state);
    std::optional<std::string> title(ControlState state) const;
    void setAttributedTitle(std::optional<AttributedString> title, ControlState state);
    std::optional<AttributedString> attributedTitle(ControlState state) const;
    void setTitleColor(std::optional<Color> color, ControlState state);
    std::optional<Color> titleColor(ControlState state) const;
    void setImage(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> image(ControlState state) const;
    void setBackgroundImage(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> backgroundImage(ControlState state) const;

    std::optional<std::string> currentTitle() const { return title(state()); }
    std::shared_ptr<Image> currentImage() const { return image(state()); }

    /// The label showing the title (made on first use).
    std::shared_ptr<Label> titleLabel();
    /// The image view showing the image (made on first use).
    std::shared_ptr<ImageView> imageView();

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets) { contentInsets_ = insets; invalidateIntrinsicContentSize(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets) { titleInsets_ = insets; }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets) { imageInsets_ = insets; }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    /// Image width + title width and the larger height, plus the content insets.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

protected:
    std::string describeContent() const override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<std::uint32_t, T>& table, ControlState state);
    void refresh();

    Type type_;
    std::map<std::uint32_t, std::optional<std::string>> titles_;
    std::map<std::uint32_t, std::optional<AttributedString>> attributedTitles_;
    std::map<std::uint32_t, std::optional<Color>> titleColors_;
    std::map<std::uint32_t, std::shared_ptr<Image>> images_;
    std::map<std::uint32_t, std::shared_ptr<Image>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool adjustsImageWhenHighlighted_ = true;
};

}  // namespace velotra::platform
