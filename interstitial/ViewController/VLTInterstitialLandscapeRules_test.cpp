/*
 * Checks the landscape dialog's call-to-action style and right margin with table-driven cases.
 * Each style case builds a new ad from JSON with a given landing reward and participation. It then
 * compares every field of the computed style, including the icon and colours that a
 * configuration's disabled side supplies. Each margin case pairs an orientation with either a
 * window whose right safe-area inset is set or no window at all.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialLandscapeRules.h>

#include <velotra/platform/UI/Window.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;

namespace {

// callToAction defaults to "Shop now"; passing nullopt leaves out the call_to_action key, so the
// creative has no text, which the empty-text test depends on. The reward goes in as
// landing_reward.
std::shared_ptr<VLTAd> makeAd(double reward, bool participated, std::optional<std::string> callToAction = "Shop now") {
    Json creative = {{"click_url", "https://ads.example/click"}};
    if (callToAction) creative["call_to_action"] = *callToAction;
    auto ad = std::make_shared<VLTAd>(Json{{"id", 1}, {"landing_reward", reward}, {"creative", creative}}, "unit-1",
                                      Clock::WallTime());
    if (participated) ad->setAsRewarded();  // an ad without events is participated once rewarded
    return ad;
}

TEST(VLTInterstitialLandscapeRulesTest, CallToActionFollowsTheRewardAndTheParticipation) {
    const Color disabledText = Color::rgba(0.1, 0.2, 0.3);
    const Color disabledButton = Color::rgba(0.4, 0.5, 0.6);
    auto disabledIcon = Image::filled(Color::rgba(1, 0, 0), Size{16, 16});
    // styled sets the disabled side of all three state values, so a participated ad takes each of
    // them. enabledOnly sets only an enabled text colour, so the participated defaults must
    // survive it.
    auto styled = std::make_shared<VLTInterstitialConfig>();
    styled->ctaViewIcon = std::make_shared<VLTImageStateValue>(nullptr, disabledIcon);
    styled->ctaViewTextColor = std::make_shared<VLTColorStateValue>(Color::rgba(1, 1, 1), disabledText);
    styled->ctaViewBackgroundColor = std::make_shared<VLTColorStateValue>(Color::rgba(0, 0, 0), disabledButton);
    auto enabledOnly = std::make_shared<VLTInterstitialConfig>();
    enabledOnly->ctaViewTextColor = std::make_shared<VLTColorStateValue>(Color::rgba(1, 1, 1), std::nullopt);

    const Color participated = VLTInterstitialLandscapeCTAStyle::participatedColor();
    struct Case {
        double reward;
        bool participated;
        std::shared_ptr<VLTInterstitialConfig> config;
        std::string text;
        std::string iconName;
        bool sizesIcon, showsIcon;
        std::shared_ptr<Image> iconImage;
        std::optional<Color> textColor, buttonColor;
    };
    // The cases with a config and an ad that is not participated show that the disabled values
    // never reach such an ad. 7.9 truncates to 7, and 0.4 truncates to 0, which drops the prefix
    // and hides the icon.
    const std::vector<Case> cases = {
        {7.9, false, nullptr, "+7 Shop now", "point_ico", true, true, nullptr, std::nullopt, std::nullopt},
        {0.4, false, nullptr, "Shop now", "", true, false, nullptr, std::nullopt, std::nullopt},
        {0, false, styled, "Shop now", "", true, false, nullptr, std::nullopt, std::nullopt},
        {7.9, true, nullptr, "Shop now", "participated_ico", false, false, nullptr, std::nullopt, participated},
        {0.4, true, styled, "Shop now", "participated_ico", false, false, disabledIcon, disabledText, disabledButton},
        {0, true, enabledOnly, "Shop now", "participated_ico", false, false, nullptr, std::nullopt, participated},
        // A reward beyond the integer range is clamped before it is truncated.
        {1e300, false, nullptr, "+2147483647 Shop now", "point_ico", true, true, nullptr, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto style = VLTInterstitialLandscapeCTAStyle::forAd(*makeAd(c.reward, c.participated), c.config);
        // SCOPED_TRACE labels each failure with the case's reward, participation and styling,
        // because every case runs in one test body.
        SCOPED_TRACE("reward " + std::to_string(c.reward) + (c.participated ? ", participated" : "") +
                     (c.config ? ", styled" : ""));
        EXPECT_EQ(style.text, c.text);
        EXPECT_EQ(style.iconName, c.iconName);
        EXPECT_EQ(style.sizesIcon, c.sizesIcon);
        EXPECT_EQ(style.showsIcon, c.showsIcon);
        EXPECT_EQ(style.iconImage, c.iconImage);
        EXPECT_EQ(style.textColor, c.textColor);
        EXPECT_EQ(style.buttonColor, c.buttonColor);
    }
}

// A missing call-to-action text used to be formatted as "(null)".
TEST(VLTInterstitialLandscapeRulesTest, MissingCallToActionIsTheEmptyText) {
    // With no call-to-action text, a rewarded ad keeps the prefix and its trailing space, giving
    // "+3 ". With a reward of 0, or when the ad is participated, the text is empty.
    EXPECT_EQ(VLTInterstitialLandscapeCTAStyle::forAd(*makeAd(3, false, std::nullopt), nullptr).text, "+3 ");
    EXPECT_EQ(VLTInterstitialLandscapeCTAStyle::forAd(*makeAd(0, false, std::nullopt), nullptr).text, "");
    EXPECT_EQ(VLTInterstitialLandscapeCTAStyle::forAd(*makeAd(3, true, std::nullopt), nullptr).text, "");
}

TEST(VLTInterstitialLandscapeRulesTest, RightMarginMakesRoomForTheNotchOnlyInLandscapeRight) {
    auto windowWithInset = [](double right) {
        // The window is 812 by 375, a phone on its side; only the right inset set here affects the
        // margin.
        auto window = std::make_shared<Window>(Rect::make(0, 0, 812, 375));
        window->setSafeAreaInsets(EdgeInsets{0, 0, 0, right});
        return window;
    };
    struct Case {
        DeviceOrientation orientation;
        std::shared_ptr<Window> keyWindow;
        double margin;
    };
    // 44 less 20 gives 24; 10 less 20 is raised to 0; other orientations and a missing window give
    // 0 whatever the inset.
    const std::vector<Case> cases = {
        {DeviceOrientation::LandscapeRight, windowWithInset(44), 24},
        {DeviceOrientation::LandscapeRight, windowWithInset(10), 0},
        {DeviceOrientation::LandscapeLeft, windowWithInset(44), 0},
        {DeviceOrientation::Portrait, windowWithInset(44), 0},
        {DeviceOrientation::LandscapeRight, nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLTInterstitialLandscapeRightMargin(c.orientation, c.keyWindow), c.margin)
            << "orientation " << static_cast<int>(c.orientation);
}

}  // namespace
