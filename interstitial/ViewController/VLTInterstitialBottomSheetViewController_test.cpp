#include <velotra/interstitial/ViewController/VLTInterstitialBottomSheetViewController.h>

#include <velotra/core/Launcher/VLTLaunchInfo.h>
#include <velotra/core/Launcher/VLTLauncher.h>
#include <velotra/core/Velotra.h>
#include <velotra/interstitial/VLTInterstitialConstants.h>
#include <velotra/native/UI/VLTDefaultAdViewHolder.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/PresentationController.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

std::vector<std::shared_ptr<VLTAd>> makeAds(int count, double landingReward = 2) {
    std::vector<std::shared_ptr<VLTAd>> ads;
    for (int i = 1; i <= count; ++i) {
        Json d = {{"id", i},
                  {"landing_reward", landingReward},
                  {"creative", {{"type", "NATIVE"}, {"title", "Ad " + std::to_string(i)}, {"call_to_action", "Go"}}}};
        ads.push_back(std::make_shared<VLTAd>(d, "unit-1", Clock::WallTime{}));
        ads.back()->creative()->setEncodedClickUrl("https://shop.example/c/" + std::to_string(i));
    }
    return ads;
}

struct RecordingLauncher : VLTLauncher {
    std::vector<std::string> opened;
    void open(std::shared_ptr<VLTLaunchInfo> info) override { open(std::move(info), nullptr); }
    void open(std::shared_ptr<VLTLaunchInfo> info, std::shared_ptr<VLTLauncherEventDelegate>) override {
        opened.push_back(info ? info->url() : "(none)");
    }
};

struct FinishCount : VLTInterstitialViewControllerDelegate {
    int finished = 0;
    void interstitialViewControllerDidFinish(const std::shared_ptr<ViewController>&) override { ++finished; }
};

struct BottomSheetTest : ::testing::Test, vt::ScreenHarness {
    void SetUp() override { vt::installFakeDevice(); }
    std::shared_ptr<FinishCount> delegate = std::make_shared<FinishCount>();

    std::shared_ptr<VLTInterstitialBottomSheetViewController> show(int adCount,
                                                                  std::shared_ptr<VLTInterstitialConfig> config = nullptr,
                                                                  double landingReward = 2) {
        auto sheet = std::make_shared<VLTInterstitialBottomSheetViewController>(makeAds(adCount, landingReward),
                                                                                std::move(config), delegate);
        sheet->setModalPresentationStyle(ModalPresentationStyle::Custom);
        present(sheet);
        settle();  // the paging view comes on the next main-queue turn
        return sheet;
    }
    static std::shared_ptr<VLTDefaultAdViewHolder> holderOf(const std::shared_ptr<CollectionViewCell>& cell) {
        return std::dynamic_pointer_cast<VLTDefaultAdViewHolder>(cell->viewWithTag(VLTBottomSheetCellAdViewTag));
    }
    static std::string titleOfCell(const std::shared_ptr<CollectionViewCell>& cell) {
        auto holder = holderOf(cell);
        return holder ? holder->titleLabel->text().value_or("") : "(no holder)";
    }
    // A sideways swipe on the cards by `dx` (negative: towards the next card),
    // lifted with the touch moving at `touchVelocityX`.
    void swipe(const std::shared_ptr<VLTInterstitialBottomSheetViewController>& sheet, double dx, double touchVelocityX) {
        ASSERT_TRUE(drag(sheet->collectionView, {Point{dx / 2, 0}, Point{dx, 0}}));
        endDrag(Point{touchVelocityX, 0});
        advance(1.0);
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

// A flick carries the cards the way the finger went: a short swipe to the
// left flicked on shows the next card, one flicked back the previous.
TEST_F(BottomSheetTest, AFlickPagesTheWayTheFingerMoves) {
    auto sheet = show(5);
    struct Step {
        double dx, touchVelocityX;
        int page;
    };
    for (auto step : {Step{-60, -800, 1}, Step{-60, -800, 2}, Step{60, 800, 1}, Step{-20, -3000, 2}, Step{80, 0, 2}}) {
        SCOPED_TRACE(step.dx);
        swipe(sheet, step.dx, step.touchVelocityX);
        EXPECT_EQ(sheet->pagingScrollView()->contentOffset().x, 339 * step.page);
        EXPECT_EQ(sheet->pageControl->currentPage(), step.page);
    }
    EXPECT_EQ(delegate->finished, 0);
}

// Cells keep their holders: paging through five ads builds no more holders
// than cells are ever visible at once, and each reused holder shows its new ad.
TEST_F(BottomSheetTest, PagingReusesTheCardsHoldersForTheNewAds) {
    auto sheet = show(5);
    std::set<VLTDefaultAdViewHolder*> holders;
    const auto look = [&] {
        for (const auto& cell : sheet->collectionView->visibleCells()) {
            auto index = sheet->collectionView->indexPathForCell(*cell);
            ASSERT_TRUE(index);
            auto holder = holderOf(cell);
            ASSERT_NE(holder, nullptr);
            holders.insert(holder.get());
            EXPECT_EQ(holder->titleLabel->text(), "Ad " + std::to_string(index->item() + 1));
            int tagged = 0;
            for (const auto& v : cell->contentView()->subviews()) tagged += v->tag() == VLTBottomSheetCellAdViewTag;
            for (const auto& v : cell->subviews()) tagged += v->tag() == VLTBottomSheetCellAdViewTag;
            EXPECT_EQ(tagged, 1) << "one holder per cell";
        }
    };
    look();
    for (int page = 1; page < 5; ++page) {
        swipe(sheet, -200, 0);
        ASSERT_EQ(sheet->pageControl->currentPage(), page);
        look();
    }
    EXPECT_LE(holders.size(), 3u) << "a holder for each ad would be 5";
    for (int page = 3; page >= 0; --page) {
        swipe(sheet, 200, 0);
        look();
    }
    EXPECT_LE(holders.size(), 3u);
}

TEST_F(BottomSheetTest, ThePagingViewComesOneMainQueueTurnAfterTheViewLoads) {
    auto sheet = std::make_shared<VLTInterstitialBottomSheetViewController>(makeAds(3), nullptr, delegate);
    sheet->setModalPresentationStyle(ModalPresentationStyle::Custom);
    root->present(sheet, false);
    ASSERT_TRUE(sheet->isViewLoaded());
    EXPECT_EQ(sheet->pagingScrollView(), nullptr);
    sheet->collectionView->setContentOffset(Point{20, 0});  // a scroll before it exists changes nothing else
    EXPECT_EQ(sheet->pageControl->currentPage(), 0);

    RunLoop::main().runUntilIdle();  // no time passes: the queued work only
    auto paging = sheet->pagingScrollView();
    ASSERT_NE(paging, nullptr);
    // Set up once the sheet was laid out: on the carousel's laid-out frame,
    // its bounds then narrowed to one page around the same centre.
    EXPECT_EQ(sheet->collectionView->frame().size.width, 375);
    EXPECT_EQ(paging->center(), sheet->collectionView->center());
    EXPECT_EQ(paging->bounds(), Rect::make(24, 0, 339, sheet->collectionView->frame().size.height));
    EXPECT_EQ(paging->contentSize().width, 339 * 3);
    swipe(sheet, -200, 0);
    EXPECT_EQ(sheet->pageControl->currentPage(), 1);
}

// The paging view is set up in the sheet's layout pass, so it follows the
// carousel when the window changes size, keeping the page shown.
TEST_F(BottomSheetTest, ThePagingFollowsTheCarouselsWidth) {
    auto sheet = show(3);
    swipe(sheet, -200, 0);
    ASSERT_EQ(sheet->pageControl->currentPage(), 1);
    window->setFrame(Rect::make(0, 0, 430, 932));
    settle();
    const double page = 430 - 2 * 24 + VLTBottomSheetCellSpacing;
    EXPECT_EQ(sheet->collectionView->frame().size.width, 430);
    EXPECT_EQ(sheet->pagingScrollView()->bounds().size.width, page);
    EXPECT_EQ(sheet->pagingScrollView()->contentSize().width, 3 * page);
    EXPECT_EQ(sheet->pageControl->currentPage(), 1);
    swipe(sheet, -250, 0);
    EXPECT_EQ(sheet->pageControl->currentPage(), 2);
    EXPECT_EQ(sheet->collectionView->contentOffset().x, 2 * page);
}

// The call-to-action also starts the ad's landing check, which holds its card
// weakly: the closed sheet goes with its last holder while the check runs,
// and the check ends once the user has been away for a second (the card is
// gone, so it cannot come back). Without a landing reward nothing is claimed.
TEST_F(BottomSheetTest, ACallToActionOpensTheAdWhileATapBesideTheCardsCloses) {
    auto launcher = std::make_shared<RecordingLauncher>();
    Velotra::setLauncher(launcher);
    auto sheet = show(2, nullptr, 0);
    auto first = holderOf(sheet->collectionView->cellForItem(IndexPath::make(0, 0)));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(tap(first->ctaButtonView)) << describe();
    EXPECT_EQ(launcher->opened.size(), 1u);
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_EQ(root->presentedViewController(), sheet) << "the call-to-action does not close the sheet";

    ASSERT_TRUE(tap(sheet->view(), Point{10, 10}));  // the dimmed area above the sheet
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(launcher->opened.size(), 1u) << "a tap beside the cards opens nothing";

    ASSERT_EQ(Application::shared()->activeBackgroundTaskCount(), 1u) << "the landing check runs";
    std::weak_ptr<VLTInterstitialBottomSheetViewController> closed = sheet;
    first.reset();
    sheet.reset();
    EXPECT_TRUE(closed.expired());
    advance(1.5);
    EXPECT_EQ(Application::shared()->activeBackgroundTaskCount(), 0u) << "the landing check ended";
}

// A drag that starts downward on the cards reaches the sheet's close rule as
// one on its header does, and leaves the cards where they are.
TEST_F(BottomSheetTest, ADragDownFromTheCardsClosesOnlyPastOneHundredPoints) {
    struct Case {
        double dy;
        bool closes;
    };
    for (auto c : {Case{100, false}, Case{101, true}}) {
        SCOPED_TRACE(c.dy);
        auto sheet = show(3);
        ASSERT_TRUE(drag(sheet->collectionView, {Point{0, c.dy / 2}, Point{0, c.dy}}));
        EXPECT_EQ(sheet->view()->frame().origin.y, c.dy) << "the sheet follows the finger";
        endDrag();
        advance(0.31);
        EXPECT_EQ(delegate->finished, c.closes ? 1 : 0);
        EXPECT_EQ(root->presentedViewController(), c.closes ? nullptr : sheet);
        EXPECT_EQ(sheet->pageControl->currentPage(), 0);
        if (!c.closes) {
            EXPECT_EQ(sheet->view()->frame().origin.y, 0) << "springs back";
            sheet->dismiss(false);
            settle();
        }
        delegate->finished = 0;
    }
}

// The direction a drag starts in decides who takes it: a mostly sideways
// swipe pages the cards however far down it wanders, and never moves or
// closes the sheet.
TEST_F(BottomSheetTest, AMostlySidewaysSwipeOnTheCardsPagesThemAndNeverMovesTheSheet) {
    struct Case {
        Point by;
        int page;
    };
    for (auto c : {Case{{-300, 110}, 1}, Case{{-120, 120}, 0}, Case{{-250, 240}, 1}}) {
        SCOPED_TRACE(::testing::Message() << "swipe (" << c.by.x << ", " << c.by.y << ")");
        auto sheet = show(3);
        ASSERT_TRUE(drag(sheet->collectionView, {Point{c.by.x / 2, c.by.y / 2}, c.by}));
        EXPECT_EQ(sheet->view()->frame().origin.y, 0) << "the sheet stays";
        endDrag();
        advance(1.0);
        EXPECT_EQ(sheet->pageControl->currentPage(), c.page);
        EXPECT_EQ(delegate->finished, 0);
        EXPECT_EQ(root->presentedViewController(), sheet);
        sheet->dismiss(false);
        settle();
        delegate->finished = 0;
    }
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

    EXPECT_FALSE(drag(sheet->topTitleLabel, {Point{0, -30}, Point{0, 60}})) << "a drag that starts upward is no one's";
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
