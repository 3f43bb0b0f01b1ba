/*
 * Drives the reward dialog through a screen harness that presents it and taps its buttons. The
 * tests check that the view model fills the controls whether it is set before or after the view
 * loads, with both, one or no button texts. They check that a tap runs its action only while a
 * target is set and leaves the dialog presented. They also check that long translated texts and a
 * six-digit reward stay inside the panel while both buttons still take taps.
 */
#include <velotra/core/Lib/RewardView/MivoRewardAlertDialogViewController.h>

#include <velotra/core/Lib/RewardView/MivoRewardViews.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/Layer.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

using namespace velotra;
using namespace velotra::platform;

TEST(MivoRewardAlertDialogTest, ViewModelFillsTheControlsBeforeAndAfterLoading) {
    struct Case {
        std::optional<std::string> negative, positive;
    } cases[] = {{"Leave", "Stay"}, {std::nullopt, "OK"}, {std::nullopt, std::nullopt}};
    // The cases cover both buttons, only the right one, and neither.
    for (const auto& c : cases) {
        for (bool loadFirst : {false, true}) {
            velotra::testing::ScreenHarness screen;
            auto dialog = std::make_shared<MivoRewardAlertDialogViewController>();
            // Loading first makes the second pass set the model on views that are already built.
            if (loadFirst) dialog->view();
            dialog->setViewModel(MivoRewardAlertDialogViewModel::viewModelWithTitle(
                "Title", "Body", c.negative, c.positive, 50, 2500, 10000));
            dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
            screen.present(dialog);
            EXPECT_EQ(dialog->titleLabel()->text(), "Title");
            EXPECT_EQ(dialog->descriptionLabel()->text(), "Body");
            EXPECT_EQ(dialog->rewardProgressView()->reward(), 50);
            // 2500 of 10000 milliseconds gives a strokeEnd of 0.25. It can be read right after
            // setting because the model value is set at once, not at the end of the animation.
            EXPECT_DOUBLE_EQ(dialog->rewardProgressView()->circularProgressView()->foregroundLayer()->strokeEnd, 0.25);
            EXPECT_EQ(dialog->negativeButton()->isHidden(), !c.negative);
            EXPECT_EQ(dialog->positiveButton()->isHidden(), !c.positive);
            if (c.positive) {
                EXPECT_EQ(dialog->positiveButton()->title(ControlState::Normal), c.positive);
            }
            // A hidden left button keeps its place.
            EXPECT_EQ(dialog->negativeButton()->superview(), dialog->dialogPanel());
            // Even when hidden, the left button keeps its 100×36 minimum size.
            EXPECT_EQ(dialog->negativeButton()->frame().size, (Size{100, 36}));
            EXPECT_DOUBLE_EQ(dialog->dialogPanel()->cornerRadius(), 8);
        }
    }
}

TEST(MivoRewardAlertDialogTest, ButtonsRunTheirTargetsActionsAndNeverDismiss) {
    velotra::testing::ScreenHarness screen;
    auto dialog = std::make_shared<MivoRewardAlertDialogViewController>();
    dialog->setViewModel(
        MivoRewardAlertDialogViewModel::viewModelWithTitle("Title", "Body", "Leave", "Stay", 50, 2500, 10000));
    dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    screen.present(dialog);
    std::vector<std::string> log;
    // With no target or action set, the tap does nothing.
    screen.tap(dialog->positiveButton());  // nothing set: nothing happens
    // An action without a target is not run, so the log stays empty after this tap.
    dialog->setNegativeButtonTarget(nullptr, [&] { log.push_back("negative"); });  // no target
    screen.tap(dialog->negativeButton());
    auto target = std::make_shared<int>(0);
    dialog->setPositiveButtonTarget(target, [&] { log.push_back("positive"); });
    dialog->setNegativeButtonTarget(target, [&] { log.push_back("negative"); });
    screen.tap(dialog->positiveButton());
    screen.tap(dialog->negativeButton());
    EXPECT_EQ(log, (std::vector<std::string>{"positive", "negative"}));
    // Three owners: the local pointer and the dialog's two target slots.
    EXPECT_EQ(target.use_count(), 3);  // held strongly by the dialog
    // The dialog is still presented: the actions ran, but nothing dismissed it.
    EXPECT_EQ(screen.root->presentedViewController(), dialog);
}

// Translated or host texts and large amounts stay inside their views: the
// title is bounded by the panel (it truncates), each button is as wide as
// its title and never narrower than its designed width, the badge's label
// holds six digits, and the buttons still take taps through the window.
TEST(MivoRewardAlertDialogTest, LongTextsAndLargeAmountsStayInsideTheirViews) {
    struct Case {
        const char* name;
        std::string title, negative, positive;
        std::int64_t reward;
        Size negativeSize, positiveSize;
    };
    // The long texts push the buttons past their minimum widths of 100 and 64, to 105 and 98,
    // while the heights stay fixed at 36.
    const Case cases[] = {
        {"short texts keep the designed sizes", "Leave before your reward?", "Leave", "Stay", 50, {100, 36}, {64, 36}},
        {"long texts and a six-digit reward",
         "Moechten Sie diese Seite wirklich verlassen, bevor Sie Ihre Belohnung erhalten?", "Seite verlassen",
         "Weiter ansehen", 250000, {105, 36}, {98, 36}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velotra::testing::ScreenHarness screen;
        auto dialog = std::make_shared<MivoRewardAlertDialogViewController>();
        dialog->setViewModel(MivoRewardAlertDialogViewModel::viewModelWithTitle(c.title, "Body", c.negative,
                                                                                c.positive, c.reward, 0, 10000));
        dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        screen.present(dialog);
        const Rect panel = dialog->dialogPanel()->bounds();
        for (const auto& view : dialog->dialogPanel()->subviews()) {
            SCOPED_TRACE(view->description());
            // Each subview's frame must start inside the panel's bounds and end no further than
            // its right and bottom edges.
            EXPECT_TRUE(panel.contains(view->frame().origin) && view->frame().maxX() <= panel.maxX() &&
                        view->frame().maxY() <= panel.maxY());
        }
        EXPECT_EQ(dialog->titleLabel()->numberOfLines(), 1);
        EXPECT_EQ(dialog->negativeButton()->frame().size, c.negativeSize);
        EXPECT_EQ(dialog->positiveButton()->frame().size, c.positiveSize);
        auto amount = dialog->rewardProgressView()->rewardLabel();
        // The amount label is at least as wide as its text, so 250000 is not cut.
        EXPECT_GE(amount->frame().width(), amount->intrinsicContentSize().width);

        int taps = 0;
        dialog->setPositiveButtonTarget(std::make_shared<int>(0), [&] { ++taps; });
        dialog->setNegativeButtonTarget(std::make_shared<int>(0), [&] { ++taps; });
        // Both taps must report a hit and each runs its action once, making two.
        EXPECT_TRUE(screen.tap(dialog->positiveButton()));
        EXPECT_TRUE(screen.tap(dialog->negativeButton()));
        EXPECT_EQ(taps, 2);
    }
}
