/*
 * Tests the reward views: the ring's clamped fraction and how a new progress takes over a running
 * animation, the badge's amount text, hidden label and layout, the guide button's action that runs
 * only with a target, and the card's shadow following its radius. Tests that need time or taps add
 * the view to a ScreenHarness first; the others lay views out directly with layoutIfNeeded.
 */
#include <velotra/core/Lib/RewardView/MivoRewardViews.h>

#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/Layer.h>
#include <velotra/platform/UI/LayerAnimation.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velotra;
using namespace velotra::platform;

// Each row is checked twice, once through the static fraction and once through strokeEnd after
// setProgress, so the two must agree. Examples: 2.5 of 10 gives 0.25, 15 of 10 clamps to 1, -1
// clamps to 0, a NaN progress gives 0, and a zero, negative or NaN duration fills the ring.
TEST(MivoCircularProgressViewTest, FractionIsClampedAndANonPositiveDurationFillsTheRing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double progress, duration, fraction;
    } cases[] = {{0, 10, 0},  {2.5, 10, 0.25}, {10, 10, 1}, {15, 10, 1}, {-1, 10, 0},
                 {3, 0, 1},   {3, -2, 1},      {nan, 10, 0}, {3, nan, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.progress << "/" << c.duration);
        EXPECT_DOUBLE_EQ(MivoCircularProgressView::fraction(c.progress, c.duration), c.fraction);
        // A fresh ring for each row, so no stroke from an earlier row is carried over.
        auto ring = MivoCircularProgressView::create(Rect{0, 0, 48, 48});
        ring->setProgress(c.progress, c.duration);
        EXPECT_DOUBLE_EQ(ring->foregroundLayer()->strokeEnd, c.fraction);
    }
}

TEST(MivoCircularProgressViewTest, ANewProgressStartsFromWhatIsOnScreen) {
    velotra::testing::ScreenHarness screen;
    auto ring = MivoCircularProgressView::create(Rect{0, 0, 48, 48});
    screen.root->view()->addSubview(ring);
    ring->setProgress(1, 1);  // 0 -> 1 over 0.25 s
    // Half of the 0.25 s animation from 0 to 1 has run, so the stroke on screen is at 0.5 when the
    // new progress arrives.
    screen.advance(0.125);
    ring->setProgress(0.5, 1);
    auto animation = ring->foregroundLayer()->animation("stroke");
    ASSERT_TRUE(animation);
    EXPECT_NEAR(*animation->fromValue, 0.5, 1e-6);  // not the last target, 1
    EXPECT_NEAR(*animation->toValue, 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(animation->duration, 0.25);
    // The second animation replaces the first under the same key instead of running alongside it.
    EXPECT_EQ(ring->foregroundLayer()->animationKeys().size(), 1u);

    // Laying out a second time must still leave an arc of radius 24, half of the 48-point side.
    ring->layoutIfNeeded();
    ring->setNeedsLayout();
    ring->layoutIfNeeded();
    ASSERT_TRUE(ring->foregroundLayer()->path);
    EXPECT_EQ(ring->foregroundLayer()->path->kind, Path::Kind::Arc);
    EXPECT_DOUBLE_EQ(ring->foregroundLayer()->path->radius, 24);
}

// A new badge shows 0, and a 13-digit amount is printed in full. A full ring keeps the amount
// visible until showCompleteIcon is called; a later setReward still updates reward and text while
// the label stays hidden.
TEST(MivoRewardProgressViewTest, AmountAndCompleteLook) {
    auto badge = MivoRewardProgressView::create(Rect{0, 0, 64, 64});
    EXPECT_EQ(badge->rewardLabel()->text(), "0");
    badge->setReward(1234567890123);
    EXPECT_EQ(badge->rewardLabel()->text(), "1234567890123");

    badge->setProgress(10, 10);  // a full ring does not switch to the check mark by itself
    EXPECT_FALSE(badge->rewardLabel()->isHidden());
    badge->showCompleteIcon();
    badge->setReward(-5);
    EXPECT_EQ(badge->reward(), -5);
    EXPECT_EQ(badge->rewardLabel()->text(), "-5");
    EXPECT_TRUE(badge->rewardLabel()->isHidden());

    // After layout the badge is round, since 32 is half of 64, and the ring is inset 8 points on
    // each side: 64 - 2 × 8 = 48.
    badge->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(badge->layer()->cornerRadius, 32);
    EXPECT_EQ(badge->circularProgressView()->frame(), (Rect{8, 8, 48, 48}));
}

// Taps before any target is set, and taps with a null target, run nothing; only a non-null target
// lets the action run, once for each tap.
TEST(MivoRewardGuideViewTest, ButtonRunsTheActionOnlyWithATarget) {
    velotra::testing::ScreenHarness screen;
    auto guide = MivoRewardGuideView::create(Rect{0, 0, 248, 120});
    screen.root->view()->addSubview(guide);
    screen.settle();
    int calls = 0;
    screen.tap(guide->positiveButton());  // nothing set
    guide->setPositiveButtonTarget(nullptr, [&] { ++calls; });
    screen.tap(guide->positiveButton());
    EXPECT_EQ(calls, 0);
    guide->setPositiveButtonTarget(std::make_shared<int>(1), [&] { ++calls; });
    screen.tap(guide->positiveButton());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(guide->description()->numberOfLines(), 0);
}

TEST(MivoCardViewTest, ShadowFollowsTheRadius) {
    // Radius 0 is the default and is left unset; 12 is set explicitly. In both cases the corner
    // radius, shadow radius, downward shadow offset and shadow path follow the radius, and
    // masksToBounds stays false so the shadow is not clipped.
    for (double radius : {0.0, 12.0}) {
        auto card = std::make_shared<MivoCardView>(Rect{0, 0, 100, 50});
        if (radius > 0) card->setCornerRadius(radius);
        card->setNeedsLayout();
        card->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(card->layer()->cornerRadius, radius);
        EXPECT_DOUBLE_EQ(card->layer()->shadowRadius, radius);
        EXPECT_EQ(card->layer()->shadowOffset, (Size{0, radius}));
        EXPECT_EQ(card->layer()->shadowPath, Path::roundedRect(Rect{0, 0, 100, 50}, radius));
        EXPECT_FALSE(card->layer()->masksToBounds);
    }
}

// The badge's amount takes the inside of its ring: up to six digits fit.
TEST(MivoRewardProgressViewTest, SixDigitsFitInsideTheRing) {
    // One badge is reused for every amount. The label frame stays fixed at 40 × 32, centred in the
    // 64-point badge (12 and 16 points in from the sides), and is still at least as wide as the
    // text of 999999.
    auto badge = MivoRewardProgressView::create(Rect{0, 0, 64, 64});
    for (std::int64_t reward : {5, 99999, 250000, 999999}) {
        SCOPED_TRACE(reward);
        badge->setReward(reward);
        badge->layoutIfNeeded();
        const Rect label = badge->rewardLabel()->frame();
        EXPECT_GE(label.width(), badge->rewardLabel()->intrinsicContentSize().width);
        EXPECT_EQ(label, (Rect{12, 16, 40, 32})) << "inside the ring's 8-point line";
    }
}
