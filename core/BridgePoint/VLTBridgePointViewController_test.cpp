/*
 * Exercises the points dialog end to end under a screen harness. A manual point repository lets
 * each test send a balance and a minimum redeem amount when it chooses, and settle lets state
 * delivery and layout run. The tests cover the loading and loaded drawing, the panel's top-down
 * layout, which taps close the dialog, that closing stops drawing, fitting across windows and
 * pictures, and the icon grid's rows and margins.
 */
#include <velotra/core/BridgePoint/VLTBridgePointViewController.h>

#include <velotra/core/BridgePoint/VLTRewardCollectionView.h>
#include <velotra/core/Lib/Point/MivoPointUseCase.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/testing/PointTestSupport.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace velotra;
using namespace velotra::platform;

namespace {

// Each test starts with a dialog whose view model has no config and sits over the manual
// repository. The dialog is presented in SetUp, so it has already subscribed and started loading
// before the test body runs.
struct DialogFixture : ::testing::Test, velotra::testing::ScreenHarness {
    std::shared_ptr<velotra::testing::ManualPointRepository> points =
        std::make_shared<velotra::testing::ManualPointRepository>();
    std::shared_ptr<VLTBridgePointViewController> dialog = std::make_shared<VLTBridgePointViewController>();

    void SetUp() override {
        dialog->setViewModel(std::make_shared<VLTBridgePointViewModel>(nullptr, std::make_shared<MivoPointUseCase>(points)));
        dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        present(dialog);
    }
    // Sends the repository's two answers, then settles so the loaded state is drawn and laid out.
    void answer(std::int32_t balance, std::int32_t goal) {
        points->balance.sendValue(balance);
        points->config.sendValue(MivoPointAppConfig(Json{{"min_redeem_amount", goal}}));
        settle();
    }
};

}  // namespace

TEST_F(DialogFixture, SpinsUntilLoadedThenShowsTheIconsAndThePointsStillNeeded) {
    // The loading state published by load() was drawn: the screen subscribed first.
    EXPECT_TRUE(dialog->isSubscribed());
    // Nothing has been answered yet, so the state is still loading: the spinner turns and there
    // are no icons.
    EXPECT_TRUE(dialog->activityIndicator()->isAnimating());
    EXPECT_TRUE(dialog->rewardCollectionView()->rewardIcons().empty());

    answer(3, 10);
    EXPECT_FALSE(dialog->activityIndicator()->isAnimating());
    // A goal of 10 gives 10 icons, and 10-3 = 7 points still needed appears in the description.
    // With no config, the title and picture are the view model's defaults.
    EXPECT_EQ(dialog->rewardCollectionView()->rewardIcons().size(), 10u);
    EXPECT_EQ(dialog->descriptionLabel()->text(), "Collect 7 more points to redeem your reward.");
    EXPECT_EQ(dialog->titleLabel()->text(), "My points");
    ASSERT_TRUE(dialog->imageView()->image());

    // Two rows of five, each row centred in the grid, which spans the panel
    // less its margins.
    auto grid = dialog->rewardCollectionView();
    // Ten icons in rows of five make two sections of five.
    EXPECT_EQ(grid->numberOfSections(), 2);
    EXPECT_EQ(grid->numberOfItems(1), 5);
    // 295 is the inner width of a 375-wide window, which is 375 less 40 on each side.
    ASSERT_EQ(grid->frame().size.width, 295);
    // This matches half of what the width leaves after a 184-wide row of five, truncated:
    // (295-184)/2 = 55.5, giving 55.
    EXPECT_DOUBLE_EQ(grid->rowMargin(), 55);
    auto cell = grid->cellForItem(IndexPath::make(0, 1));
    ASSERT_TRUE(cell);
    // Index (0, 1) is the first cell of the second row. It starts at the row margin, one 24-high
    // row down.
    EXPECT_EQ(cell->frame(), (Rect{55, 24, 24, 24}));
}

TEST_F(DialogFixture, PanelIsLaidOutTopDownAndCentred) {
    answer(3, 10);
    Rect screen = dialog->view()->bounds();
    Rect panel = dialog->dialogView()->frame();
    EXPECT_DOUBLE_EQ(panel.minX(), 20);
    EXPECT_DOUBLE_EQ(panel.size.width, screen.size.width - 40);
    EXPECT_DOUBLE_EQ(panel.midY(), screen.midY());

    Rect image = dialog->imageView()->frame();
    Rect title = dialog->titleLabel()->frame();
    Rect spinner = dialog->activityIndicator()->frame();
    Rect grid = dialog->rewardCollectionView()->frame();
    Rect text = dialog->descriptionLabel()->frame();
    Rect button = dialog->closeButton()->frame();
    // The default picture is shown at its own 240×120, centred in the panel.
    EXPECT_EQ(image, (Rect{panel.size.width / 2 - 120, 24, 240, 120}));
    EXPECT_DOUBLE_EQ(title.minY(), image.maxY() + 12);
    EXPECT_EQ(title.minX(), 20);
    EXPECT_DOUBLE_EQ(title.midX(), panel.size.width / 2);
    EXPECT_DOUBLE_EQ(spinner.minY(), title.maxY() + 16);
    EXPECT_DOUBLE_EQ(spinner.size.height, 72);
    EXPECT_EQ(grid.origin.y, spinner.origin.y);
    EXPECT_EQ(grid.size.height, 72);
    EXPECT_DOUBLE_EQ(grid.midX(), image.midX());
    EXPECT_DOUBLE_EQ(text.minY(), spinner.maxY() + 16);
    EXPECT_EQ(dialog->descriptionLabel()->numberOfLines(), 2);
    // The button's frame is in the panel's coordinates while the description's is in the body
    // content's. They line up only because the scroll view starts at the panel's top and is not
    // scrolled.
    EXPECT_EQ(button, (Rect{20, text.maxY() + 16, panel.size.width - 40, 48}));
    EXPECT_DOUBLE_EQ(panel.size.height, button.maxY() + 16);
    // The window is tall enough: nothing scrolls.
    EXPECT_EQ(dialog->bodyScrollView()->contentSize().height, dialog->bodyScrollView()->bounds().size.height);
    EXPECT_DOUBLE_EQ(dialog->dialogView()->layer()->cornerRadius, 16);
}

TEST_F(DialogFixture, TapOnTheDimmedAreaClosesOnThePanelDoesNot) {
    answer(3, 10);
    Rect panel = dialog->dialogView()->frame();
    // Both points hit the panel, near its top edge and at its centre, so the delegate refuses them
    // and the dialog stays.
    tap(dialog->view(), Point{panel.midX(), panel.minY() + 10});
    tap(dialog->view(), Point{panel.midX(), panel.midY()});
    EXPECT_EQ(root->presentedViewController(), dialog);

    // A point 10 above the panel lies on the dimmed root, so this tap closes the dialog.
    tap(dialog->view(), Point{panel.midX(), panel.minY() - 10});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DialogFixture, CloseButtonClosesAndALaterReplyIsNotDrawn) {
    // The dialog is closed before any answer arrives, which ends its subscription.
    tap(dialog->closeButton());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(dialog->isSubscribed());

    answer(3, 10);
    // The view model still reaches the loaded state, but the screen keeps its loading look because
    // it no longer draws states.
    EXPECT_TRUE(dialog->viewModel()->currentState().isLoaded);
    EXPECT_TRUE(dialog->rewardCollectionView()->rewardIcons().empty());
    EXPECT_TRUE(dialog->activityIndicator()->isAnimating());
}

// Each case builds its own harness with the case's window, a config with the case's picture and
// title, and a goal of 10. It then checks that the panel and its parts stay in place and that
// closing works.
TEST(VLTBridgePointDialogWindowTest, FitsAnyWindowWithAnyPictureAndTheCloseButtonStaysInside) {
    struct Case {
        const char* name;
        Rect window;
        std::optional<Size> picture;  // nil: the default one
        std::optional<std::string> title;
        bool scrolls;
    };
    const Case cases[] = {
        {"short landscape window", Rect::make(0, 0, 568, 320), std::nullopt, std::nullopt, true},
        {"wide host picture", Rect::make(0, 0, 375, 812), Size{600, 300}, std::nullopt, false},
        {"wide picture in a short window", Rect::make(0, 0, 568, 320), Size{600, 300}, std::nullopt, true},
        {"small host picture", Rect::make(0, 0, 320, 568), Size{80, 40}, std::nullopt, false},
        {"long host title", Rect::make(0, 0, 320, 568), std::nullopt,
         "A very long title of the host that goes on and on well past the width of any panel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velotra::testing::ScreenHarness harness(c.window);
        auto points = std::make_shared<velotra::testing::ManualPointRepository>();
        auto config = std::make_shared<VLTBridgePointConfig>();
        if (c.picture) config->topImage = Image::filled(Color{0, 0, 1, 1}, *c.picture);
        config->titleText = c.title;
        auto dialog = std::make_shared<VLTBridgePointViewController>();
        dialog->setViewModel(std::make_shared<VLTBridgePointViewModel>(config, std::make_shared<MivoPointUseCase>(points)));
        dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        harness.present(dialog);
        points->balance.sendValue(3);
        points->config.sendValue(MivoPointAppConfig(Json{{"min_redeem_amount", 10}}));
        harness.settle();

        // Converts a view's bounds to window coordinates so that parts with different parents can
        // be compared.
        const auto inWindow = [&](const std::shared_ptr<View>& v) { return v->convertRectTo(v->bounds(), harness.window.get()); };
        const Rect window = harness.window->bounds();
        const Rect panel = inWindow(dialog->dialogView());
        EXPECT_TRUE(window.contains(panel)) << harness.describe();
        EXPECT_TRUE(window.contains(inWindow(dialog->closeButton())));
        // Picture, title, grid and text lie inside the panel, 20 from its sides.
        const Rect inside{panel.minX() + 20, panel.minY(), panel.size.width - 40, panel.size.height};
        const std::pair<const char*, std::shared_ptr<View>> parts[] = {{"picture", dialog->imageView()},
                                                                       {"title", dialog->titleLabel()},
                                                                       {"grid", dialog->rewardCollectionView()},
                                                                       {"text", dialog->descriptionLabel()}};
        for (const auto& [name, part] : parts) {
            const Rect r = inWindow(part);
            EXPECT_GE(r.minX(), inside.minX()) << name;
            EXPECT_LE(r.maxX(), inside.maxX()) << name;
        }
        // The picture keeps its proportions and is never enlarged; a row of
        // five icons always fits the grid.
        const Size own = dialog->imageView()->image()->size;
        const Size shown = dialog->imageView()->frame().size;
        EXPECT_LE(shown.width, own.width);
        // The proportions are compared by cross-multiplying: shown width × own height equals shown
        // height × own width, within 1e-6.
        EXPECT_NEAR(shown.width * own.height, shown.height * own.width, 1e-6);
        // 184 is the width of one row of five icons, the width at which the grid's row margin
        // reaches 0.
        EXPECT_GE(dialog->rewardCollectionView()->frame().size.width, 184);
        EXPECT_EQ(dialog->titleLabel()->numberOfLines(), 2);

        auto body = dialog->bodyScrollView();
        // The body scrolls exactly when its content is taller than the height the fit allowed.
        EXPECT_EQ(body->contentSize().height > body->bounds().size.height, c.scrolls);
        if (c.scrolls) {
            // The text below the fold is reached by scrolling the body.
            const double hidden = body->contentSize().height - body->bounds().size.height;
            harness.dragContent(body, {Point{0, hidden / 2}, Point{0, hidden}});
            harness.endDrag();
            EXPECT_TRUE(inWindow(body).contains(inWindow(dialog->descriptionLabel())));
        }
        // Whatever the window, the close button is still tappable and dismisses the dialog.
        harness.tap(dialog->closeButton());
        EXPECT_EQ(harness.root->presentedViewController(), nullptr);
    }
}

// Each case lays out a grid 72 high at the given width with that many 24×24 icons. It then checks
// the number of rows, the last row's count, and the first cell's left edge.
TEST(VLTRewardCollectionViewTest, RowsOfFiveCentredAndNarrowGridsClampTheMargin) {
    struct Case {
        double width;
        std::size_t icons;
        int sections;
        int lastRow;
        double margin;
    };
    const Case cases[] = {
        {240, 10, 2, 5, 28},
        {240, 12, 3, 2, 28},
        {185, 1, 1, 1, 0},  // trunc(0.5)
        {100, 4, 1, 4, 0},  // narrower than a row: no negative inset
        {240, 0, 0, 0, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto grid = VLTRewardCollectionView::create(Rect{0, 0, c.width, 72});
        grid->setRewardIcons(std::vector<std::shared_ptr<Image>>(c.icons, Image::filled(Color{1, 0, 0, 1}, Size{24, 24})));
        grid->layoutIfNeeded();
        EXPECT_EQ(grid->numberOfSections(), c.sections);
        if (c.sections > 0) {
            EXPECT_EQ(grid->numberOfItems(c.sections - 1), c.lastRow);
        }
        // The margin is half of what the width leaves after 184, truncated and never below 0:
        // (240-184)/2 = 28, (185-184)/2 = 0.5 gives 0, and 100 gives 0. It is kept even with no
        // icons.
        EXPECT_DOUBLE_EQ(grid->rowMargin(), c.margin);
        if (c.icons > 0) {
            auto cell = grid->cellForItem(IndexPath::make(0, 0));
            ASSERT_TRUE(cell);
            // The first cell starts at the margin, so the margin is each full row's left inset.
            EXPECT_DOUBLE_EQ(cell->frame().minX(), c.margin);
        }
    }
}
