#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Cell/VLTFeedErrorView.h>
#include <velotra/platform/UI/Image.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

namespace platform {
class ImageView;
class Label;
}  // namespace platform

/// The feed's default error view: a square picture half as wide as the row,
/// a title 22 points under it and a description 10 points under the title,
/// inset 40 points from each side, the block centred. No touches.
///
/// The three contents are read through errorImage(), errorTitleText() and
/// errorDescriptionText() when the view is built: a subclass that overrides
/// one of them changes that content alone. A value assigned with a setter
/// replaces the default and is shown at once. Main thread only.
class VELOTRAFEED_EXPORT VLTFeedDefaultErrorView : public VLTFeedErrorView {
public:
    explicit VLTFeedDefaultErrorView(platform::Rect frame = {});

    /// setupView, then layoutView.
    void initialize() override;

    /// The assigned picture, else "feed_empty".
    virtual std::shared_ptr<platform::Image> errorImage() const;
    /// The assigned title, else the localized "mv_feed_default_error_view_title".
    virtual std::string errorTitleText() const;
    /// The assigned description, else the localized "mv_feed_default_error_view_description".
    virtual std::string errorDescriptionText() const;
    void setErrorImage(std::shared_ptr<platform::Image> image);
    void setErrorTitleText(std::optional<std::string> text);
    void setErrorDescriptionText(std::optional<std::string> text);

    const std::shared_ptr<platform::View>& container() const { return container_; }
    const std::shared_ptr<platform::ImageView>& errorImageView() const { return errorImageView_; }
    const std::shared_ptr<platform::Label>& errorTitleLabel() const { return errorTitleLabel_; }
    const std::shared_ptr<platform::Label>& errorDescriptionLabel() const { return errorDescriptionLabel_; }

    std::string className() const override { return "VLTFeedDefaultErrorView"; }

protected:
    virtual void setupView();
    virtual void layoutView();

private:
    void showContents();

    std::shared_ptr<platform::Image> assignedImage_;
    std::optional<std::string> assignedTitle_;
    std::optional<std::string> assignedDescription_;
    std::shared_ptr<platform::View> container_;
    std::shared_ptr<platform::ImageView> errorImageView_;
    std::shared_ptr<platform::Label> errorTitleLabel_;
    std::shared_ptr<platform::Label> errorDescriptionLabel_;
};

}  // namespace velotra
