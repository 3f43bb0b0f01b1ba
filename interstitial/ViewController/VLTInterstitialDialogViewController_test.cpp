/*
 * Exercises the portrait dialog through a screen harness on a fake device: each test builds the
 * dialog around one fixed ad, presents it and checks what is shown, where it sits and what a tap
 * does. Styling is checked both with and without a configuration, and the geometry is checked
 * against the panel and holder sizes the header describes. The handler records whether the dialog
 * was still presented when told of a finish, which proves the close paths call it before
 * dismissing. A last test repeats the fit checks over four window shapes, each in its own harness.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialDialogViewController.h>

#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

// Every test uses this ad: id 7 with a native creative titled "Fresh greens", which the holder
// test reads back, and a default-constructed wall time.
std::shared_ptr<VLTAd> makeAd() {
    Json d = {{"id", 7},
              {"landing_reward", 3},
              {"creative", {{"type", "NATIVE"}, {"title", "Fresh greens"}, {"body", "Crisp leaves picked this morning and at your door before lunch, every day of the week"}, {"call_to_action", "Order"}}}};
    return std::make_shared<VLTAd>(d, "unit-1", Clock::WallTime{});
}

// Notes each finish with whether the screen was still shown at that moment.
struct FinishLog : VLTInterstitialViewControllerDelegate {
    // One entry per finish, in call order; a test compares the whole vector, so an extra or
    // missing call fails it.
    std::vector<std::string> log;
    void interstitialViewControllerDidFinish(const std::shared_ptr<ViewController>& screen) override {
        // "finish while shown" needs both a presenting controller and no dismissal in progress, so
        // a handler called once dismissal has begun logs the other text.
        log.push_back(screen->presentingViewController() && !screen->isBeingDismissed() ? "finish while shown"
                                                                                        : "finish after dismiss");
    }
};

// SetUp installs the fake device before each test; the delegate lives as long as the fixture, so
// every dialog shown in one test logs into the same vector.
struct PortraitDialogTest : ::testing::Test, vt::ScreenHarness {
    void SetUp() override { vt::installFakeDevice(); }
    std::shared_ptr<FinishLog> delegate = std::make_shared<FinishLog>();

    // present comes from the harness; the returned pointer keeps the dialog alive for the checks
    // that follow.
    std::shared_ptr<VLTInterstitialDialogViewController> show(std::shared_ptr<VLTInterstitialConfig> config) {
        auto dialog = std::make_shared<VLTInterstitialDialogViewController>(makeAd(), std::move(config), delegate);
        present(dialog);
        return dialog;
    }
};

TEST_F(PortraitDialogTest, TheConfigurationStylesTheHeaderTheButtonsAndTheHoldersCallToAction) {
    auto styled = std::make_shared<VLTInterstitialConfig>();
    styled->topIcon = Image::filled(Color{1, 0, 0, 1}, Size{24, 24});
    styled->titleText = "Picked for you";
    styled->titleTextColor = Color{0, 0, 1, 1};
    styled->backgroundColor = Color{0.9, 0.9, 0.9, 1};
    styled->closeText = "Not now";
    styled->showInquiryButton = true;
    // Both images are null: the check only needs the holder to receive this very object, compared
    // as a pointer.
    styled->ctaViewIcon = std::make_shared<VLTImageStateValue>(nullptr, nullptr);
    styled->ctaViewTextColor = std::make_shared<VLTColorStateValue>(Color{0, 1, 0, 1}, std::nullopt);
    styled->ctaViewBackgroundColor = std::make_shared<VLTColorStateValue>(Color{1, 0, 1, 1}, std::nullopt);

    // The same checks run without a configuration and then styled; each pass dismisses its dialog
    // before the next one is shown.
    for (const auto& config : {std::shared_ptr<VLTInterstitialConfig>(), styled}) {
        SCOPED_TRACE(config ? "styled" : "no configuration");
        auto dialog = show(config);
        if (config) {
            EXPECT_EQ(dialog->topIconImageView->image(), config->topIcon);
            EXPECT_EQ(dialog->topTitleLabel->text(), config->titleText);
            EXPECT_EQ(dialog->topTitleLabel->textColor(), *config->titleTextColor);
            EXPECT_EQ(dialog->container->backgroundColor(), config->backgroundColor);
            EXPECT_EQ(dialog->closeButton->title(ControlState::Normal), config->closeText);
        } else {
            // The defaults: this title, a "Close" button and a white panel.
            EXPECT_EQ(dialog->topTitleLabel->text(), "Recommended for you");
            EXPECT_EQ(dialog->closeButton->title(ControlState::Normal), "Close");
            EXPECT_EQ(dialog->container->backgroundColor(), (Color{1, 1, 1, 1}));
        }
        // Only the styled configuration sets showInquiryButton, so the button is hidden exactly
        // when there is no configuration.
        EXPECT_EQ(dialog->inquiryButton->isHidden(), !config);
        const auto& holder = dialog->adView;
        // The holder gets the configuration's state values themselves, compared as pointers, and
        // null without a configuration.
        EXPECT_EQ(holder->ctaViewIcon, config ? config->ctaViewIcon : nullptr);
        EXPECT_EQ(holder->ctaViewTextColor, config ? config->ctaViewTextColor : nullptr);
        EXPECT_EQ(holder->ctaViewBackgroundColor, config ? config->ctaViewBackgroundColor : nullptr);
        // kDetailViewPadding reaches the holder both as its padding value and as its left padding
        // constraint's constant.
        EXPECT_EQ(holder->detailViewPadding(), 16.0);
        EXPECT_EQ(holder->detailViewPaddingLeft->constant(), 16.0);
        EXPECT_EQ(holder->ad(), dialog->ad());
        EXPECT_EQ(holder->titleLabel->text(), "Fresh greens");
        // Styled, the button takes the enabled side of the configuration's colour, magenta here;
        // otherwise the holder's default colour.
        EXPECT_EQ(holder->ctaButtonView->backgroundColor(),
                  config ? *config->ctaViewBackgroundColor->enabled() : VLTDefaultAdViewHolder::defaultCtaColor());
        EXPECT_GT(holder->frame().size.height, 0) << describe();
        EXPECT_FALSE(dialog->shouldAutorotate());
        EXPECT_EQ(dialog->supportedInterfaceOrientations(), InterfaceOrientationMask::Portrait);
        // Dismissed without animation and settled, so the next pass presents onto a root with
        // nothing presented.
        dialog->dismiss(false);
        settle();
    }
}

// The panel is as tall as its content; the holder's height follows the
// panel's width, and the holder's media follows the holder's width.
TEST_F(PortraitDialogTest, ThePanelIsAsTallAsItsContentAndTheHolderFollowsItsWidth) {
    // With a 375-point-wide window the panel is 24 in on each side, 375 - 48 = 327 wide.
    auto dialog = show(nullptr);
    const Rect panel = dialog->container->frame();
    EXPECT_EQ(panel.minX(), 24);
    EXPECT_EQ(panel.width(), 375 - 48);
    EXPECT_DOUBLE_EQ(panel.midY(), 406);
    const Rect holder = dialog->adView->frame();
    // The holder spans the panel's width and starts 16 + 24 + 12 = 52 points down; its height is
    // 327 x kHolderAspect.
    EXPECT_EQ(holder, Rect::make(0, 16 + 24 + 12, 327, 327 * VLTInterstitialDialogViewController::kHolderAspect));
    EXPECT_EQ(dialog->closeButton->frame().minY(), holder.maxY() + 8);
    // The close button 8 below the holder and the panel's bottom 8 below the button make the panel
    // exactly as tall as its content.
    EXPECT_DOUBLE_EQ(panel.height(), dialog->closeButton->frame().maxY() + 8);
    // The media is measured inside the holder: the full 327 width at the media kit's ratio.
    EXPECT_EQ(dialog->adView->mediaView->frame(), Rect::make(0, 0, 327, 327 * VLTMediaViewAspectRatio));
}

// Both close paths run in one test, so the log must end with two entries, each written while the
// dialog was still presented.
TEST_F(PortraitDialogTest, CloseButtonAndBackdropTellTheHandlerBeforeTheDismissal) {
    auto dialog = show(nullptr);
    ASSERT_TRUE(tap(dialog->closeButton));
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);

    dialog = show(nullptr);
    // (4, 4) lies on the backdrop, since the panel starts 24 points in from the sides.
    ASSERT_TRUE(tap(dialog->view(), Point{4, 4}));  // the backdrop, outside the panel
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"finish while shown", "finish while shown"}));
}

TEST_F(PortraitDialogTest, InquiryButtonOpensTheInquiryPage) {
    // The SDK is initialized with an app id before the dialog is shown and the button tapped.
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    auto config = std::make_shared<VLTInterstitialConfig>();
    config->showInquiryButton = true;
    auto dialog = show(config);
    // The count is taken before the tap, so the check holds whatever earlier tests opened.
    auto before = Application::shared()->openedURLs().size();
    ASSERT_TRUE(tap(dialog->inquiryButton)) << describe();
    EXPECT_EQ(Application::shared()->openedURLs().size(), before + 1);
    // Unlike close, inquiry leaves the dialog presented.
    EXPECT_EQ(root->presentedViewController(), dialog) << "the dialog stays";
}

// The dialog is portrait whatever the window's shape: in a wide, short window
// (a desktop window, a phone on its side) its panel is narrower, so the
// header, the call-to-action and the close button stay inside the window,
// and the close button still takes a tap.
TEST(PortraitDialogFitTest, HeaderCallToActionAndCloseButtonStayInsideTheWindow) {
    // A tall phone, a wide desktop window, a phone on its side and a smaller phone on its side;
    // the last three are the wide, short windows that make the panel narrower.
    for (const Size window : {Size{375, 812}, Size{1280, 720}, Size{812, 375}, Size{568, 320}}) {
        const std::string name = std::to_string(static_cast<int>(window.width)) + "x" +
                                 std::to_string(static_cast<int>(window.height));
        // A fresh harness and delegate per size, so nothing presented or logged by an earlier size
        // remains.
        vt::ScreenHarness screen(Rect::make(0, 0, window.width, window.height));
        vt::installFakeDevice();
        auto delegate = std::make_shared<FinishLog>();
        auto dialog = std::make_shared<VLTInterstitialDialogViewController>(makeAd(), nullptr, delegate);
        screen.present(dialog);
        const Rect bounds = screen.window->bounds();
        // Frames are relative to their superviews, so the panel and each part are converted to
        // window coordinates before being compared.
        const Rect panel = dialog->container->convertRectTo(dialog->container->bounds(), screen.window.get());
        EXPECT_TRUE(bounds.contains(panel)) << name << "\n" << screen.describe();
        // The panel stays centred horizontally even when it is made narrower.
        EXPECT_DOUBLE_EQ(panel.midX(), window.width / 2) << name;
        for (const std::shared_ptr<View>& part : {std::shared_ptr<View>(dialog->topIconImageView),
                                                  std::shared_ptr<View>(dialog->topTitleLabel),
                                                  std::shared_ptr<View>(dialog->adView->ctaButtonView),
                                                  std::shared_ptr<View>(dialog->closeButton)}) {
            const Rect frame = part->convertRectTo(part->bounds(), screen.window.get());
            EXPECT_TRUE(panel.contains(frame)) << name << ": " << part->className() << " at " << frame.minX()
                                               << "," << frame.minY() << " " << frame.width() << "x"
                                               << frame.height();
        }
        const auto& cta = dialog->adView->ctaButtonView;
        const auto& close = dialog->closeButton;
        // The call-to-action's bottom must not pass the close button's top, so the two never
        // overlap when the panel is narrow.
        EXPECT_LE(cta->convertRectTo(cta->bounds(), screen.window.get()).maxY(),
                  close->convertRectTo(close->bounds(), screen.window.get()).minY())
            << name << ": the call-to-action above the buttons";
        // The close button must still take a tap at every size, logging exactly one finish for
        // that size's own delegate.
        ASSERT_TRUE(screen.tap(dialog->closeButton)) << name;
        screen.settle();
        EXPECT_EQ(delegate->log, std::vector<std::string>{"finish while shown"}) << name;
    }
}

}  // namespace
