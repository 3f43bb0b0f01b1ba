/*
 * Drives a shape layer's explicit animations on a manually advanced clock. A stroke sweep is read
 * through presentationValue at set times. A second sweep under the same key takes over from the
 * value on screen and stops the first one unfinished. A kept opacity animation holds its end value
 * while the model value stays put. didStop results are collected in order so both stop reports are
 * checked together.
 */
#include <velotra/platform/UI/Layer.h>

#include <velotra/platform/UI/LayerAnimation.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(LayerTest, AStrokeAnimationIsInterpolatedOnTheClockAndStopsOnce) {
    // From here time moves only through advanceSeconds, so the sampled values below depend only on
    // those calls.
    velotra::testing::installManualClock();
    auto ring = std::make_shared<ShapeLayer>();
    ring->strokeEnd = 0;
    std::vector<bool> stops;

    auto sweep = LayerAnimation::basic("strokeEnd");
    sweep->fromValue = 0;
    sweep->toValue = 0.5;
    sweep->duration = 0.25;
    sweep->didStop = [&](bool finished) { stops.push_back(finished); };
    ring->addAnimation(sweep, "stroke");
    Transaction::withActionsDisabled([&] {
        EXPECT_TRUE(Transaction::disableActions());
        ring->strokeEnd = 0.5;  // rests there when the animation ends
    });
    EXPECT_FALSE(Transaction::disableActions());

    EXPECT_DOUBLE_EQ(*ring->presentationValue("strokeEnd"), 0);
    velotra::testing::advanceSeconds(0.1);
    // 0.1 of 0.25 seconds is 0.4 of the way from 0 to 0.5, which gives 0.2.
    EXPECT_NEAR(*ring->presentationValue("strokeEnd"), 0.2, 1e-9);
    EXPECT_TRUE(ring->hasRunningAnimation());

    // A new sweep starts from what is on screen and replaces the old one, which stops unfinished.
    auto next = LayerAnimation::basic("strokeEnd");
    next->toValue = 1;
    next->duration = 0.25;
    next->didStop = [&](bool finished) { stops.push_back(finished); };
    ring->addAnimation(next, "stroke");
    ring->strokeEnd = 1;
    EXPECT_NEAR(*ring->presentationValue("strokeEnd"), 0.2, 1e-9);
    velotra::testing::advanceSeconds(0.125);
    // Halfway through: 0.2 + 0.5 × (1 − 0.2) = 0.6. It starts from the 0.2 on screen because no
    // fromValue was set.
    EXPECT_NEAR(*ring->presentationValue("strokeEnd"), 0.6, 1e-9);
    velotra::testing::advanceSeconds(0.125);
    EXPECT_EQ(stops, (std::vector<bool>{false, true}));
    EXPECT_EQ(ring->animation("stroke"), nullptr);
    EXPECT_DOUBLE_EQ(*ring->presentationValue("strokeEnd"), 1);

    // One that is kept holds its end value.
    auto fade = LayerAnimation::basic("opacity");
    fade->toValue = 0.3;
    fade->duration = 1;
    fade->removedOnCompletion = false;
    ring->addAnimation(fade, "fade");
    velotra::testing::advanceSeconds(2);
    EXPECT_DOUBLE_EQ(*ring->presentationValue("opacity"), 0.3);
    EXPECT_DOUBLE_EQ(ring->opacity, 1);
    EXPECT_EQ(ring->presentationValue("unknown"), std::nullopt);
}
