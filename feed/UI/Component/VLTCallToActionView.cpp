/*
 * Builds a control that shows an optional icon, an optional reward text on a translucent dark
 * rounded backdrop, and the call-to-action text, all placed by constraints. initialize() adds the
 * subviews and the fixed constraints. It then builds four one-constraint lists, and
 * updateConstraints() activates exactly one of them depending on which of icon_, rewardText_ and
 * callToActionText_ are set. Each setter stores its value, shows it, and makes that choice again.
 * intrinsicContentSize() reads which list is active to add up its width, so it matches the
 * constraints only after initialize() has filled the lists.
 */
#include <velotra/feed/UI/Component/VLTCallToActionView.h>

#include <algorithm>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;

namespace {
// Black at 12% alpha. It is used both at setup and by layoutSubviews(), so the backdrop colour
// comes back after it was cleared.
Color backdropColor() { return Color::rgba(0, 0, 0, 0.12); }
// A label with no text and a label with an empty string both count as empty. An engaged but empty
// reward text still picks an arrangement that includes the reward, yet it leaves the backdrop
// clear.
bool hasText(const platform::Label& label) { return label.text() && !label.text()->empty(); }
}  // namespace

// initialize() is virtual, so it runs here, after construction, where a subclass override is
// reached; the constructor alone leaves the constraint lists empty.
std::shared_ptr<VLTCallToActionView> VLTCallToActionView::create(platform::Rect frame) {
    auto view = std::make_shared<VLTCallToActionView>(frame);
    view->initialize();
    return view;
}

void VLTCallToActionView::initialize() {
    layer()->cornerRadius = 4;
    container_ = std::make_shared<platform::View>();
    container_->setBackgroundColor(backdropColor());
    container_->layer()->cornerRadius = 2;
    iconView_ = std::make_shared<platform::ImageView>();
    iconView_->setContentMode(ContentMode::ScaleAspectFit);
    rewardLabel_ = std::make_shared<platform::Label>();
    rewardLabel_->setFont(platform::Font::boldSystem(12));
    rewardLabel_->setTextColor(Color::rgba(1, 1, 1));
    callToActionLabel_ = std::make_shared<platform::Label>();
    callToActionLabel_->setFont(platform::Font::boldSystem(14));
    callToActionLabel_->setTextColor(Color::rgba(1, 1, 1));
    // Autoresizing is turned off so only the constraints below place these views, and each view is
    // added before any constraint ties its anchors to this view.
    for (const std::shared_ptr<platform::View>& v :
         std::initializer_list<std::shared_ptr<platform::View>>{container_, iconView_, rewardLabel_, callToActionLabel_}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(v);
    }
    // Fixed constraints. The backdrop spans from 4 points before the icon to 4 points past the
    // reward label, inset 6 from top and bottom. The icon is 20 by 20, 10 points from the leading
    // edge and vertically centred, with the reward label 4 points after it. The call-to-action
    // label sits 10 points from the trailing, top and bottom edges. Its leading edge, and any
    // other trailing edge, come only from the switchable lists.
    LayoutConstraint::activate({
        container_->leadingAnchor().constraintEqualTo(iconView_->leadingAnchor(), -4),
        container_->trailingAnchor().constraintEqualTo(rewardLabel_->trailingAnchor(), 4),
        container_->topAnchor().constraintEqualTo(topAnchor(), 6),
        container_->bottomAnchor().constraintEqualTo(bottomAnchor(), -6),
        iconView_->widthAnchor().constraintEqualToConstant(20),
        iconView_->heightAnchor().constraintEqualToConstant(20),
        iconView_->leadingAnchor().constraintEqualTo(leadingAnchor(), 10),
        iconView_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        rewardLabel_->leadingAnchor().constraintEqualTo(iconView_->trailingAnchor(), 4),
        rewardLabel_->centerYAnchor().constraintEqualTo(iconView_->centerYAnchor()),
        callToActionLabel_->trailingAnchor().constraintEqualTo(trailingAnchor(), -10),
        callToActionLabel_->topAnchor().constraintEqualTo(topAnchor(), 10),
        callToActionLabel_->bottomAnchor().constraintEqualTo(bottomAnchor(), -10),
    });
    // Built inactive. Text only puts the call-to-action label 10 points from the leading edge.
    // Icon with text puts it 4 points after the icon. Icon with reward ends the reward label 10
    // points from the trailing edge. All puts the call-to-action label 6 points after the
    // backdrop.
    constraintsForTextOnly_ = {callToActionLabel_->leadingAnchor().constraintEqualTo(leadingAnchor(), 10)};
    constraintsForIconWithText_ = {callToActionLabel_->leadingAnchor().constraintEqualTo(iconView_->trailingAnchor(), 4)};
    constraintsForIconWithReward_ = {rewardLabel_->trailingAnchor().constraintEqualTo(trailingAnchor(), -10)};
    constraintsForAll_ = {callToActionLabel_->leadingAnchor().constraintEqualTo(container_->trailingAnchor(), 6)};
    // Nothing is set yet, so there is no icon and no reward, and the text-only list becomes
    // active.
    updateConstraints();
}

void VLTCallToActionView::setIcon(std::shared_ptr<platform::Image> icon) {
    icon_ = std::move(icon);
    iconView_->setImage(icon_);
    updateConstraints();
}

void VLTCallToActionView::setRewardText(std::optional<std::string> text) {
    rewardText_ = std::move(text);
    rewardLabel_->setText(rewardText_);
    updateConstraints();
}

void VLTCallToActionView::setCallToActionText(std::optional<std::string> text) {
    callToActionText_ = std::move(text);
    callToActionLabel_->setText(callToActionText_);
    updateConstraints();
}

void VLTCallToActionView::updateConstraints(const Constraints& constraints, bool active) {
    for (const auto& constraint : constraints) constraint->setActive(active);
}

// Clearing all four lists first keeps at most one switchable constraint active, so leading edges
// from two arrangements never conflict.
void VLTCallToActionView::updateConstraints() {
    for (const Constraints* list :
         {&constraintsForTextOnly_, &constraintsForIconWithText_, &constraintsForIconWithReward_, &constraintsForAll_})
        updateConstraints(*list, false);
    // Worked choices. An icon with reward "50" and no call-to-action gives icon with reward.
    // Reward "50" without an icon gives all. An icon with only a call-to-action gives icon with
    // text. All three set fall through to all.
    const Constraints* chosen = &constraintsForAll_;
    if (!icon_)
        chosen = rewardText_ ? &constraintsForAll_ : &constraintsForTextOnly_;
    else if (!rewardText_)
        chosen = &constraintsForIconWithText_;
    else if (!callToActionText_)
        chosen = &constraintsForIconWithReward_;
    updateConstraints(*chosen, true);
    // Its width is its content's (the cards fix only its trailing edge): the
    // first view above it placed by its frame lays out again, and with it
    // every constraint-placed view between, so it is placed at its new width.
    invalidateIntrinsicContentSize();
}

void VLTCallToActionView::layoutSubviews() {
    Control::layoutSubviews();
    // The dark backdrop appears only when both labels show non-empty text; otherwise it is clear,
    // even in the "all" arrangement.
    container_->setBackgroundColor(hasText(*rewardLabel_) && hasText(*callToActionLabel_) ? backdropColor()
                                                                                          : Color::clear());
}

// Negative label sizes count as 0. Example for "all" with a 30-point reward and 60-point text: 10
// + 10 + 20 + 4 + 30 + 4 + 6 + 60 = 144. The second 4 is the backdrop's overhang past the reward,
// and the 6 is the gap after it.
platform::Size VLTCallToActionView::intrinsicContentSize() const {
    constexpr double kInset = 10, kIcon = 20, kGap = 4, kBackdropGap = 6, kBackdropInset = 6;
    const auto reward = rewardLabel_->intrinsicContentSize();
    const auto text = callToActionLabel_->intrinsicContentSize();
    const double rewardWidth = std::max(0.0, reward.width);
    const double textWidth = std::max(0.0, text.width);
    double width = kInset + kInset;
    if (constraintsForTextOnly_.front()->isActive())
        width += textWidth;
    else if (constraintsForIconWithText_.front()->isActive())
        width += kIcon + kGap + textWidth;
    else if (constraintsForIconWithReward_.front()->isActive())
        width += kIcon + kGap + rewardWidth;
    else
        width += kIcon + kGap + rewardWidth + kGap + kBackdropGap + textWidth;
    // The height fits whichever is taller: the text plus 10 above and below, or the 20-point icon
    // plus the backdrop's 6-point insets (32). For example, 17-point text gives 37.
    const double height = std::max(std::max(0.0, text.height) + 2 * kInset, kIcon + 2 * kBackdropInset);
    return platform::Size{width, height};
}

}  // namespace velotra
