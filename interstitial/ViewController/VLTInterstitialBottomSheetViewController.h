#pragma once

// Not installed: the bottom-sheet interstitial.

#include <velotra/core/Models/VLTAd.h>
#include <velotra/interstitial/ViewController/VLTInterstitialBaseViewController.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/CollectionView.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/PageControl.h>
#include <velotra/platform/UI/ScrollView.h>

#include <memory>
#include <optional>
#include <vector>

namespace velotra {

/// A sheet at the bottom of the screen with a carousel of ready ad cards, one
/// at a time with its neighbours' edges showing, and a page indicator below.
/// Swipes on the carousel move a hidden paging scroll view that pages by one
/// card and its spacing; the carousel follows it. The direction a drag
/// starts in decides who takes it: mostly sideways pages the cards and never
/// moves the sheet; mostly downward (platform::CloseByDrag), on the cards
/// too, moves the sheet, which closes past 100 points and springs back from
/// a shorter drag. The close button and a tap outside the cards' clickable
/// views close it too, telling the handler first. Only the configuration's inquiry switch and
/// call-to-action style apply here. Portrait only. Main thread.
///
/// Layout, all by constraints: the sheet along the bottom and the sides,
/// as tall as its content (header, a 260-point carousel, the indicator and
/// the inquiry button's row) and the bottom padding below it.
class VLTInterstitialBottomSheetViewController : public VLTInterstitialBaseViewController,
                                                                            public platform::CollectionViewDataSource,
                                                                            public platform::CollectionViewDelegate,
                                                                            public platform::GestureRecognizerDelegate {
public:
    /// The spring back of a shorter drag, in seconds.
    static constexpr double kSpringBackDuration = static_cast<double>(0.3f);

    VLTInterstitialBottomSheetViewController(std::vector<std::shared_ptr<VLTAd>> ads,
                                             std::shared_ptr<VLTInterstitialConfig> config,
                                             std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate);

    const std::vector<std::shared_ptr<VLTAd>>& ads() const { return ads_; }

    void viewDidLoad() override;
    /// The paging view takes the carousel's laid-out frame (its bounds and
    /// content size computed from it), so it follows the carousel's size.
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return platform::InterfaceOrientationMask::Portrait;
    }

    /// `dismiss`: clears the transitioning delegate, then tells the handler
    /// and asks the presenter to dismiss.
    void dismiss() override;
    using VLTInterstitialBaseViewController::dismiss;

    /// The hidden scroll view that pages the carousel, from the first
    /// main-queue turn after the view loaded (null before).
    const std::shared_ptr<platform::ScrollView>& pagingScrollView() const { return pagingScrollView_; }

    // Collection view data source and flow-layout delegate.
    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& collectionView,
                                                              platform::IndexPath indexPath) override;
    std::optional<platform::Size> sizeForItem(platform::CollectionView&, platform::FlowLayout&,
                                              platform::IndexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView&, platform::FlowLayout&,
                                                        int) override;
    std::optional<double> minimumLineSpacing(platform::CollectionView&, platform::FlowLayout&, int) override;
    /// The carousel follows the paging view; the indicator shows its page.
    void scrollViewDidScroll(platform::ScrollView&) override;

    /// The sheet's drag begins only for a drag that starts mostly downward.
    std::optional<bool> shouldBegin(platform::GestureRecognizer& recognizer) override;

    // Outlets, made when the view loads.
    std::shared_ptr<platform::ImageView> topIconImageView;
    std::shared_ptr<platform::Label> topTitleLabel;
    std::shared_ptr<platform::View> container;
    std::shared_ptr<platform::CollectionView> collectionView;
    std::shared_ptr<platform::PageControl> pageControl;
    std::shared_ptr<platform::View> bottomSheet;
    std::shared_ptr<platform::LayoutConstraint> bottomPadding;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::Button> inquiryButton;

private:
    void buildLayout();
    void setupPagingScrollView();
    void layOutPagingScrollView();
    void handleDismissalPanGesture(platform::PanGestureRecognizer& recognizer);
    void setBottomPadding(double padding);

    std::vector<std::shared_ptr<VLTAd>> ads_;
    std::shared_ptr<platform::ScrollView> pagingScrollView_;
    std::optional<platform::Rect> pagingLaidOutFor_;  // the carousel frame the paging view was set up on
    std::shared_ptr<platform::PanGestureRecognizer> dismissalPanGestureRecognizer_;
    std::shared_ptr<platform::TapGestureRecognizer> rootTap_;
    platform::Point initialTouchPoint_;  // where the touch of the sheet's drag went down
};

}  // namespace velotra
