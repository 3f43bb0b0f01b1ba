#include <velotra/interstitial/ViewController/VLTInterstitialBottomSheetViewController.h>

#include <velotra/interstitial/VLTInterstitialConstants.h>
#include <velotra/native/UI/VLTDefaultAdViewHolder.h>
#include <velotra/platform/UI/PresentationController.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

std::vector<std::shared_ptr<VLTAd>> makeAds(int count) {
    std::vector<std::shared_ptr<VLTAd>> ads;
    for (int i = 1; i <= count; ++i) {
        Json d = {{"id", i},
                  {"landing_reward", 2},
                  {"creative", {{"type", "NATIVE"}, {"title", "Ad " + std::to_string(i)}, {"call_to_action", "Go"}}}};
        ads.push_back(std::make_shared<VLTAd>(d, "unit-1", Clock::WallTime{}));
    }
    return ads;
}

struct FinishCount : VLTInterstitialViewControllerDelegate {
    int finished = 0;
    void interstitialViewControllerDidFinish(const std::shared_ptr<ViewController>&) override { ++finished; }
};

struct BottomSheetTest : ::testing::Test, vt::ScreenHarness {
    void SetUp() override { vt::installFakeDevice(); }
    std::shared_ptr<FinishCount> delegate = std::make_shared<FinishCount>();

    std::shared_ptr<VLTInterstitialBottomSheetViewController> show(int adCount,
                                                                  std::shared_ptr<VLTInterstitialConfig> config = nullptr) {
        auto sheet = std::make_shared<VLTInterstitialBottomSheetViewController>(makeAds(adCount), std::move(config),
                                                                                delegate);
        sheet->setModalPresentationStyle(ModalPresentationStyle::Custom);
        present(sheet);
        settle();  // the paging view comes on the next main-queue turn
        return sheet;
    }
    static std::string titleOfCell(const std::shared_ptr<CollectionViewCell>& cell) {
        auto holder = std::dynamic_pointer_cast<VLTDefaultAdViewHolder>(cell->viewWithTag(VLTBottomSheetCellAdViewTag));
        return holder ? holder->titleLabel->text().value_or("") : "(no holder)";
    }
};

TEST_F(BottomSheetTest, CardsPageWithTheirNeighboursEdgesShowing) {
    auto sheet = show(5);
    ASSERT_EQ(sheet->collectionView->frame().size.width, 375);
    auto paging = sheet->pagingScrollView();
    ASSERT_NE(paging, nullptr);
    EXPECT_TRUE(paging->isHidden());
    EXPECT_EQ(paging->bounds().size.width, 339);
    EXPECT_EQ(paging->contentSize().width, 1695);
    auto first = sheet->collectionView->cellForItem(IndexPath::make(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frame().origin.x, 24);
    EXPECT_EQ(first->frame().size.width, 327);
    EXPECT_EQ(titleOfCell(first), "Ad 1");
    auto holder = std::dynamic_pointer_cast<VLTDefaultAdViewHolder>(first->viewWithTag(VLTBottomSheetCellAdViewTag));
    EXPECT_EQ(holder->frame(), first->bounds());
    EXPECT_EQ(holder->detailViewPadding(), 4.0);
    EXPECT_EQ(holder->mediaViewCornerRadius(), 8.0);
    EXPECT_EQ(sheet->pageControl->numberOfPages(), 5);
    EXPECT_FALSE(sheet->collectionView->panGestureRecognizer()->isEnabled());
}

TEST_F(BottomSheetTest, ASwipeOnTheCarouselMovesOnePage) {
    auto sheet = show(5);
    ASSERT_TRUE(drag(sheet->collectionView, {Point{-100, 0}, Point{-200, 0}}));
    endDrag();  // released at rest past half a page
    advance(1.0);
    EXPECT_EQ(sheet->pagingScrollView()->contentOffset().x, 339);
    EXPECT_EQ(sheet->collectionView->contentOffset().x, 339);
    EXPECT_EQ(sheet->pageControl->currentPage(), 1);
    auto second = sheet->collectionView->cellForItem(IndexPath::make(1, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(titleOfCell(second), "Ad 2");
}

TEST_F(BottomSheetTest, ADragDownClosesOnlyPastOneHundredPoints) {
    auto sheet = show(2);
    ASSERT_TRUE(drag(sheet->topTitleLabel, {Point{0, 40}, Point{0, 80}}));
    EXPECT_EQ(sheet->view()->frame().origin.y, 80);
    endDrag();
    advance(0.31);
    EXPECT_EQ(sheet->view()->frame().origin.y, 0);
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_EQ(root->presentedViewController(), sheet);

    ASSERT_TRUE(drag(sheet->topTitleLabel, {Point{0, -30}}));
    EXPECT_EQ(sheet->view()->frame().origin.y, 0) << "an upward drag moves nothing";
    endDrag();

    auto transition = std::make_shared<TransitioningDelegate>();
    sheet->setTransitioningDelegate(transition);
    ASSERT_TRUE(drag(sheet->topTitleLabel, {Point{0, 60}, Point{0, 120}}));
    endDrag();
    settle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->transitioningDelegate(), nullptr);
}

TEST_F(BottomSheetTest, TheBottomPaddingGrowsByTheWindowsBottomInset) {
    auto plain = show(1);
    const double padding = plain->bottomPadding->constant();
    plain->dismiss(false);
    settle();
    window->setSafeAreaInsets(EdgeInsets{44, 0, 34, 0});
    auto sheet = show(1);
    EXPECT_EQ(sheet->bottomPadding->constant(), padding + 34);
    EXPECT_EQ(sheet->collectionView->convertRectTo(sheet->collectionView->bounds(), nullptr).maxY(),
              plain->collectionView->convertRectTo(plain->collectionView->bounds(), nullptr).maxY() - 34);
}

TEST_F(BottomSheetTest, OnlyTheInquirySwitchOfTheConfigurationApplies) {
    auto config = std::make_shared<VLTInterstitialConfig>();
    config->titleText = "Ignored here";
    config->closeText = "Ignored too";
    EXPECT_TRUE(show(1, config)->inquiryButton->isHidden());
    root->presentedViewController()->dismiss(false);
    settle();
    config->showInquiryButton = true;
    auto sheet = show(1, config);
    EXPECT_FALSE(sheet->inquiryButton->isHidden());
    EXPECT_NE(sheet->topTitleLabel->text(), "Ignored here");
    EXPECT_EQ(sheet->closeButton->title(ControlState::Normal), std::nullopt);
}

TEST_F(BottomSheetTest, CloseButtonTellsTheHandlerAndDismisses) {
    auto sheet = show(3);
    ASSERT_TRUE(tap(sheet->closeButton)) << describe();
    settle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
