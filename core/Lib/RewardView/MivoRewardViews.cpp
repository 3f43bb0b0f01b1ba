/*
 * Builds the reward views. A ring shows progress as the stroked length of a circle. A round white
 * badge centres the point icon, the amount and that ring. A guide card holds a title, a wrapped
 * description and a confirm button, and a plain card has a shadow that follows its corner radius.
 * The badge and the guide card must be made through create(), which runs setup() once a shared_ptr
 * owns the view, because setup() calls shared_from_this. Ring paths, corner radii and shadow paths
 * depend on the bounds and are recomputed in layoutSubviews.
 */
#include <velotra/core/Lib/RewardView/MivoRewardViews.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/Layer.h>
#include <velotra/platform/UI/LayerAnimation.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;
using platform::Rect;

namespace {
// Stroke width of both ring layers; it is also subtracted from the ring's side to size the amount
// label.
constexpr double kLineWidth = 8;
constexpr double kRingSide = 48;
// Room kept at the guide card's right for the badge: an 8-point margin, the 64-point badge and an
// 8-point gap, 80 points in all.
constexpr double kBadgeClearance = 8 + 64 + 8;
constexpr double kStartAngle = 4.71238898038469;   // 3π/2: twelve o'clock
// The arc spans exactly 2π, so strokeEnd is the fraction of a full turn from the top, and 0.5 ends
// at six o'clock.
constexpr double kEndAngle = 10.995574287564276;   // 7π/2
const Color kSystemBlue{0, 0.478, 1, 1};
const Color kBadgeAmount{0.934, 0.664, 0.139, 1};
const Color kRingTrack{0.071, 0.565, 1.0, 0.2};
const Color kRingProgress{0.071, 0.565, 1.0, 1};
const Color kShadow{0, 0, 0, 0.14};

// No fill, so only the stroke shows; strokeEnd sets how much of the path is drawn, from 0 to 1.
std::shared_ptr<platform::ShapeLayer> ringLayer(double strokeEnd, Color stroke) {
    auto layer = std::make_shared<platform::ShapeLayer>();
    layer->lineWidth = kLineWidth;
    layer->fillColor = std::nullopt;
    layer->strokeEnd = strokeEnd;
    layer->strokeColor = stroke;
    return layer;
}

// Turns autoresizing off so that the fixed size and the centring constraints alone place the view.
void constrainCentred(const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& in,
                      double width, double height) {
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({view->widthAnchor().constraintEqualToConstant(width),
                                view->heightAnchor().constraintEqualToConstant(height),
                                view->centerXAnchor().constraintEqualTo(in->centerXAnchor()),
                                view->centerYAnchor().constraintEqualTo(in->centerYAnchor())});
}
}  // namespace

// MARK: Ring

std::shared_ptr<MivoCircularProgressView> MivoCircularProgressView::create(Rect frame) {
    return std::make_shared<MivoCircularProgressView>(frame);
}

MivoCircularProgressView::MivoCircularProgressView(Rect frame) : View(frame) {
    setBackgroundColor(Color::clear());
    layer()->cornerRadius = frame.size.width / 2;
    // The track is a full ring; the progress layer, added second, starts empty and sits on top.
    backgroundLayer_ = ringLayer(1, Color{0, 0, 0, 0.7});
    foregroundLayer_ = ringLayer(0, kSystemBlue);
    layer()->addSublayer(backgroundLayer_);
    layer()->addSublayer(foregroundLayer_);
}

void MivoCircularProgressView::setBackgroundBarColor(const Color& color) { backgroundLayer_->strokeColor = color; }
void MivoCircularProgressView::setForegroundBarColor(const Color& color) { foregroundLayer_->strokeColor = color; }

// Maps elapsed time to a stroke fraction. A duration that is zero, negative or NaN gives a full
// ring, a NaN ratio gives none, and anything else is clamped to 0–1. For example, 2500 of 10000
// gives 0.25, 12000 of 10000 gives 1, and any progress over a duration of 0 gives 1.
double MivoCircularProgressView::fraction(double progress, double duration) {
    if (!(duration > 0)) return 1;
    double f = progress / duration;
    if (std::isnan(f)) return 0;
    return std::clamp(f, 0.0, 1.0);
}

void MivoCircularProgressView::setProgress(double progress, double duration) {
    // Starts from the on-screen value while an animation is running, so a new update continues
    // from where the ring visibly is instead of jumping.
    double start = foregroundLayer_->presentationValue("strokeEnd").value_or(foregroundLayer_->strokeEnd);
    double target = fraction(progress, duration);
    auto animation = platform::LayerAnimation::basic("strokeEnd");
    animation->fromValue = static_cast<float>(start);
    animation->toValue = static_cast<float>(target);
    animation->duration = 0.25;
    foregroundLayer_->removeAnimation("stroke");
    foregroundLayer_->addAnimation(animation, "stroke");
    // The model value is set at once with implicit actions off. It reads as the target
    // immediately, and the ring stays there when the explicit animation ends.
    platform::Transaction::withActionsDisabled([&] { foregroundLayer_->strokeEnd = target; });
}

void MivoCircularProgressView::layoutSubviews() {
    Rect b = bounds();
    for (const auto& layer : {backgroundLayer_, foregroundLayer_}) {
        layer->setFrame(b);
        // Both layers fill the bounds and share one arc around the centre, with half the width as
        // radius; a 48-point ring gets a radius of 24.
        layer->path = platform::Path::arc(platform::Point{b.midX(), b.midY()}, b.size.width / 2, kStartAngle,
                                          kEndAngle, true);
    }
}

// MARK: Badge

std::shared_ptr<MivoRewardProgressView> MivoRewardProgressView::create(Rect frame) {
    auto view = std::make_shared<MivoRewardProgressView>(frame);
    // setup() calls shared_from_this, so it can run only after make_shared; the constructor alone
    // leaves the badge empty.
    view->setup();
    return view;
}

MivoRewardProgressView::MivoRewardProgressView(Rect frame) : View(frame) {}

void MivoRewardProgressView::setup() {
    auto self = std::static_pointer_cast<View>(shared_from_this());
    setBackgroundColor(Color{1, 1, 1, 1});
    rewardIcon_ = std::make_shared<platform::ImageView>(MivoResource::imageWithName("mivo_point_icon"));
    addSubview(rewardIcon_);
    rewardLabel_ = std::make_shared<platform::Label>();
    rewardLabel_->setTextColor(kBadgeAmount);
    rewardLabel_->setFont(platform::Font::boldSystem(13));
    rewardLabel_->setTextAlignment(platform::TextAlignment::Center);
    rewardLabel_->setText(std::to_string(reward_));
    addSubview(rewardLabel_);
    circularProgressView_ = MivoCircularProgressView::create();
    circularProgressView_->setBackgroundBarColor(kRingTrack);
    circularProgressView_->setForegroundBarColor(kRingProgress);
    addSubview(circularProgressView_);
    // All three share the badge's centre; in the 64-point badge the dialog lays out, the 48-point
    // ring leaves an 8-point margin around it.
    constrainCentred(rewardIcon_, self, 32, 32);
    // The amount takes the ring's inside (48 less its 8-point line): six
    // digits fit.
    constrainCentred(rewardLabel_, self, kRingSide - kLineWidth, 32);
    constrainCentred(circularProgressView_, self, kRingSide, kRingSide);
}

void MivoRewardProgressView::setReward(std::int64_t reward) {
    reward_ = reward;
    // Only the text changes; a label hidden by showCompleteIcon stays hidden.
    rewardLabel_->setText(std::to_string(reward));
}

void MivoRewardProgressView::setProgress(double progress, double duration) {
    circularProgressView_->setProgress(progress, duration);
}

void MivoRewardProgressView::showCompleteIcon() {
    // This is one-way: nothing in these views shows the amount again or brings back the point
    // icon.
    rewardLabel_->setHidden(true);
    rewardIcon_->setImage(MivoResource::imageWithName("mivo_point_check_icon"));
}

void MivoRewardProgressView::layoutSubviews() {
    // Half the width as radius turns a square badge into a circle: 64 points gives 32.
    layer()->cornerRadius = bounds().size.width / 2;
}

// MARK: Guide card

std::shared_ptr<MivoRewardGuideView> MivoRewardGuideView::create(Rect frame) {
    auto view = std::make_shared<MivoRewardGuideView>(frame);
    view->setup();
    return view;
}

MivoRewardGuideView::MivoRewardGuideView(Rect frame) : View(frame) {}

void MivoRewardGuideView::setup() {
    auto self = std::static_pointer_cast<View>(shared_from_this());
    setBackgroundColor(Color{1, 1, 1, 1});
    layer()->cornerRadius = 10;
    setClipsToBounds(false);
    layer()->shadowColor = kShadow;
    layer()->shadowOpacity = 1;
    layer()->shadowOffset = platform::Size{0, 8};
    // Set from the bounds at setup time and set again at every layout, once the card has its real
    // size.
    layer()->shadowPath = platform::Path::roundedRect(bounds(), 8);

    title_ = std::make_shared<platform::Label>();
    // The texts are looked up once here, in whatever language is preferred at that moment.
    title_->setText(MivoResource::localizedString("mv_browser_landing_reward_how_to_title"));
    title_->setTextColor(Color{0, 0, 0, 0.4});
    title_->setFont(platform::Font::system(10));
    description_ = std::make_shared<platform::Label>();
    description_->setText(MivoResource::localizedString("mv_browser_landing_reward_how_to_description"));
    description_->setTextColor(Color{0.4, 0.4, 0.4, 1});
    description_->setFont(platform::Font::system(14));
    description_->setNumberOfLines(0);
    positiveButton_ = std::make_shared<platform::Button>();
    positiveButton_->setTitle(MivoResource::localizedString("mv_browser_landing_reward_how_to_confirm"),
                              platform::ControlState::Normal);
    positiveButton_->setTitleColor(Color{0, 0, 0, 1}, platform::ControlState::Normal);
    positiveButton_->titleLabel()->setFont(platform::Font::system(14));
    std::weak_ptr<MivoRewardGuideView> weak = std::static_pointer_cast<MivoRewardGuideView>(self);
    positiveButton_->addAction("onPositiveButtonClicked", [weak](platform::Control&) {
        if (auto s = weak.lock()) s->onPositiveButtonClicked();
    }, platform::ControlEvent::TouchUpInside);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{title_, description_, positiveButton_}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(v);
    }
    // The description ends clear of the badge that the browser lays over the
    // card's lower right corner (64 points, 8 in from the edges, 8 between),
    // and is as tall as its wrapped text, 36 points at least.
    LayoutConstraint::activate({
        title_->widthAnchor().constraintEqualToConstant(175),
        title_->heightAnchor().constraintEqualToConstant(16),
        title_->leadingAnchor().constraintEqualTo(self->leadingAnchor(), 16),
        title_->topAnchor().constraintEqualTo(self->topAnchor(), 16),
        description_->trailingAnchor().constraintEqualTo(self->trailingAnchor(), -kBadgeClearance),
        description_->heightAnchor().constraintGreaterThanOrEqualToConstant(36),
        description_->leadingAnchor().constraintEqualTo(self->leadingAnchor(), 16),
        description_->topAnchor().constraintEqualTo(title_->bottomAnchor()),
        positiveButton_->heightAnchor().constraintEqualToConstant(20),
        positiveButton_->leadingAnchor().constraintEqualTo(self->leadingAnchor(), 16),
        positiveButton_->bottomAnchor().constraintEqualTo(self->bottomAnchor(), -16),
    });
}

void MivoRewardGuideView::setPositiveButtonTarget(std::shared_ptr<void> target, std::function<void()> action) {
    positiveButtonTarget_ = std::move(target);
    positiveButtonAction_ = std::move(action);
}

void MivoRewardGuideView::onPositiveButtonClicked() {
    // Runs only when both a target and an action are set; the action is copied first so it
    // survives being replaced while it runs.
    if (!positiveButtonTarget_ || !positiveButtonAction_) return;
    auto action = positiveButtonAction_;  // the action may replace the target
    action();
}

void MivoRewardGuideView::layoutSubviews() {
    layer()->shadowPath = platform::Path::roundedRect(bounds(), 8);
}

// MARK: Card

void MivoCardView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    // The layer takes the new radius at the next layout pass, not here.
    setNeedsLayout();
}

// Every shadow value derives from the radius: 8 gives an 8-point blur, an offset of (0, 8) and a
// shadow path that matches the rounded bounds. masksToBounds is off so the shadow is not clipped.
void MivoCardView::layoutSubviews() {
    auto& l = *layer();
    l.cornerRadius = cornerRadius_;
    l.shadowRadius = cornerRadius_;
    l.shadowPath = platform::Path::roundedRect(bounds(), cornerRadius_);
    l.shadowColor = kShadow;
    l.shadowOpacity = 1;
    l.shadowOffset = platform::Size{0, cornerRadius_};
    l.masksToBounds = false;
}

}  // namespace velotra
