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

using namespace velotra;
using namespace velotra::platform;

namespace {

struct DialogFixture : ::testing::Test, velotra::testing::ScreenHarness {
    std::shared_ptr<velotra::testing::ManualPointRepository> points =
        std::make_shared<velotra::testing::ManualPointRepository>();
    std::shared_ptr<VLTBridgePointViewController> dialog = std::make_shared<VLTBridgePointViewController>();

    void SetUp() override {
        dialog->setViewModel(std::make_shared<VLTBridgePointViewModel>(nullptr, std::make_shared<MivoPointUseCase>(points)));
        dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        present(dialog);
    }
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
    EXPECT_TRUE(dialog->activityIndicator()->isAnimating());
    EXPECT_TRUE(dialog->rewardCollectionView()->rewardIcons().empty());

    answer(3, 10);
    EXPECT_FALSE(dialog->activityIndicator()->isAnimating());
    EXPECT_EQ(dialog->rewardCollectionView()->rewardIcons().size(), 10u);
    EXPECT_EQ(dialog->descriptionLabel()->text(), "Collect 7 more points to redeem your reward.");
    EXPECT_EQ(dialog->titleLabel()->text(), "My points");
    ASSERT_TRUE(dialog->imageView()->image());

    // Two rows of five, each row centred in the grid.
    auto grid = dialog->rewardCollectionView();
    EXPECT_EQ(grid->numberOfSections(), 2);
    EXPECT_EQ(grid->numberOfItems(1), 5);
    ASSERT_EQ(grid->frame().size.width, 240);
    EXPECT_DOUBLE_EQ(grid->rowMargin(), 28);
    auto cell = grid->cellForItem(IndexPath::make(0, 1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame(), (Rect{28, 24, 24, 24}));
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
    EXPECT_EQ(image, (Rect{panel.size.width / 2 - 120, 24, 240, 120}));
    EXPECT_DOUBLE_EQ(title.minY(), image.maxY() + 12);
    EXPECT_DOUBLE_EQ(title.midX(), panel.size.width / 2);
    EXPECT_DOUBLE_EQ(spinner.minY(), title.maxY() + 16);
    EXPECT_DOUBLE_EQ(spinner.size.height, 72);
    EXPECT_EQ(grid.origin.y, spinner.origin.y);
    EXPECT_EQ(grid.size.height, 72);
    EXPECT_DOUBLE_EQ(grid.midX(), image.midX());
    EXPECT_DOUBLE_EQ(text.minY(), spinner.maxY() + 16);
    EXPECT_EQ(dialog->descriptionLabel()->numberOfLines(), 2);
    EXPECT_EQ(button, (Rect{20, text.maxY() + 16, panel.size.width - 40, 48}));
    EXPECT_DOUBLE_EQ(panel.size.height, button.maxY() + 16);
    EXPECT_DOUBLE_EQ(dialog->dialogView()->layer()->cornerRadius, 16);
}

TEST_F(DialogFixture, TapOnTheDimmedAreaClosesOnThePanelDoesNot) {
    answer(3, 10);
    Rect panel = dialog->dialogView()->frame();
    tap(dialog->view(), Point{panel.midX(), panel.minY() + 10});
    tap(dialog->view(), Point{panel.midX(), panel.midY()});
    EXPECT_EQ(root->presentedViewController(), dialog);

    tap(dialog->view(), Point{panel.midX(), panel.minY() - 10});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DialogFixture, CloseButtonClosesAndALaterReplyIsNotDrawn) {
    tap(dialog->closeButton());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(dialog->isSubscribed());

    answer(3, 10);
    EXPECT_TRUE(dialog->viewModel()->currentState().isLoaded);
    EXPECT_TRUE(dialog->rewardCollectionView()->rewardIcons().empty());
    EXPECT_TRUE(dialog->activityIndicator()->isAnimating());
}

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
        EXPECT_DOUBLE_EQ(grid->rowMargin(), c.margin);
        if (c.icons > 0) {
            auto cell = grid->cellForItem(IndexPath::make(0, 0));
            ASSERT_TRUE(cell);
            EXPECT_DOUBLE_EQ(cell->frame().minX(), c.margin);
        }
    }
}
