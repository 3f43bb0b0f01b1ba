#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The call-to-action of the feed's cards: an optional icon, an optional
/// reward text on a dark rounded backdrop, and the call-to-action text. Which
/// of the four arrangements is used follows which of the three are set.
/// Main thread only.
///
/// Made in two phases: create() makes the object, then runs the virtual
/// initialize(), which builds the subviews and constraints.
class VELOTRAFEED_EXPORT VLTCallToActionView : public platform::Control {
public:
    /// `init`, `initWithFrame:`
    static std::shared_ptr<VLTCallToActionView> create(platform::Rect frame = {});
    explicit VLTCallToActionView(platform::Rect frame = {}) : Control(frame) {}
    virtual void initialize();

    /// Each setter stores the value, shows it (nil clears it) and picks the
    /// arrangement again.
    const std::shared_ptr<platform::Image>& icon() const { return icon_; }
    void setIcon(std::shared_ptr<platform::Image> icon);
    const std::optional<std::string>& rewardText() const { return rewardText_; }
    void setRewardText(std::optional<std::string> text);
    const std::optional<std::string>& callToActionText() const { return callToActionText_; }
    void setCallToActionText(std::optional<std::string> text);

    /// `updateConstraints` - deactivates the four switchable lists, then
    /// activates the one for what is set: no icon and no reward text: text
    /// only; a reward text without icon: all; an icon without reward text:
    /// icon with text; icon and reward text without call-to-action: icon
    /// with reward; all three: all. The view's intrinsic size follows, so
    /// the views that place it lay out again, from the nearest one placed by
    /// its frame: a pass of this view alone would keep its old width, and
    /// its labels' edges would disagree with their new widths.
    virtual void updateConstraints();
    /// The backdrop is dark only while both labels have text.
    void layoutSubviews() override;
    /// The size the active arrangement fits in: the insets, the icon's place,
    /// the labels' own sizes and the gaps between them. The cards size the
    /// call-to-action by its content.
    platform::Size intrinsicContentSize() const override;

    const std::shared_ptr<platform::View>& container() const { return container_; }
    const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::Label>& rewardLabel() const { return rewardLabel_; }
    const std::shared_ptr<platform::Label>& callToActionLabel() const { return callToActionLabel_; }

    using Constraints = std::vector<std::shared_ptr<platform::LayoutConstraint>>;
    const Constraints& constraintsForTextOnly() const { return constraintsForTextOnly_; }
    const Constraints& constraintsForIconWithText() const { return constraintsForIconWithText_; }
    const Constraints& constraintsForIconWithReward() const { return constraintsForIconWithReward_; }
    const Constraints& constraintsForAll() const { return constraintsForAll_; }

    std::string className() const override { return "VLTCallToActionView"; }

protected:
    /// `updateConstraints:isActive:` - activates or deactivates every constraint of the list.
    static void updateConstraints(const Constraints& constraints, bool active);

private:
    std::shared_ptr<platform::View> container_;
    std::shared_ptr<platform::ImageView> iconView_;
    std::shared_ptr<platform::Label> rewardLabel_;
    std::shared_ptr<platform::Label> callToActionLabel_;
    std::shared_ptr<platform::Image> icon_;
    std::optional<std::string> rewardText_;
    std::optional<std::string> callToActionText_;
    Constraints constraintsForTextOnly_;
    Constraints constraintsForIconWithText_;
    Constraints constraintsForIconWithReward_;
    Constraints constraintsForAll_;
};

}  // namespace velotra
