#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/DI/VLTFeedProvider.h>
#include <velotra/feed/UI/Component/VLTTabBar.h>
#include <velotra/feed/UI/Header/VLTFeedHeaderView.h>
#include <velotra/feed/VLTFeedConfig.h>
#include <velotra/feed/ViewController/VLTFeedAppTrackingTransparency.h>
#include <velotra/feed/ViewController/VLTFeedContainerViewController.h>
#include <velotra/feed/ViewModel/VLTFeedViewModel.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/UI/ViewController.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace velotra {

namespace platform {
struct BarButtonItem;
class Timer;
class Button;
class Label;
class LayoutConstraint;
class PageViewController;
}  // namespace platform

/// The feed screen, as VLTFeedHandler::populateViewController hands it to
/// the host. From top to bottom: a top bar (title, inquiry and close
/// buttons) shown when the screen is presented, a header that shows the
/// available reward (or the tracking banner) and collapses as the list
/// scrolls, a tab bar, and one page per tab. Portrait only.
///
/// Threads: main thread only; the reward reaches the header on the main thread.
/// Lifetime: made per populateViewController; the host holds it. It owns its
/// view model, pages and tracking-permission flow; the pages and the flow
/// know it weakly. One reward observation feeds whichever header is current.
class VELOTRAFEED_EXPORT VLTFeedViewController : public platform::ViewController,
                                                 public VLTFeedAppTrackingTransparencyDelegate,
                                                 public VLTTabBarDelegate,
                                                 public VLTFeedContainerViewDelegate {
public:
    /// A screen on the host's configuration and the handler's provider.
    static std::shared_ptr<VLTFeedViewController> create(std::shared_ptr<VLTFeedConfig> config,
                                                         std::shared_ptr<VLTFeedProvider> provider);
    VLTFeedViewController();

    // Set both before the view loads.
    const std::shared_ptr<VLTFeedConfig>& config() const { return config_; }
    void setConfig(std::shared_ptr<VLTFeedConfig> config) { config_ = std::move(config); }
    const std::shared_ptr<VLTFeedProvider>& provider() const { return provider_; }
    void setProvider(std::shared_ptr<VLTFeedProvider> provider) { provider_ = std::move(provider); }
    /// Stored for the host; nothing in the feed reads them.
    bool shouldOverrideTopInset() const { return shouldOverrideTopInset_; }
    void setShouldOverrideTopInset(bool v) { shouldOverrideTopInset_ = v; }
    double topInset() const { return topInset_; }
    void setTopInset(double v) { topInset_ = v; }

    /// `scrollToTop` - the selected tab's list back to its top.
    void scrollToTop();
    /// Empties the list (every tab's) and loads its first page again, as a
    /// granted tracking permission does. For a host that knows the network is
    /// back, or wants the newest list; a failure leaves the error rows.
    void refresh();

    // Parts of the screen, once the view has loaded.
    const std::shared_ptr<platform::View>& modalTopBar() const { return modalTopBar_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Button>& inquiryButton() const { return inquiryButton_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<platform::View>& headerViewHolder() const { return headerViewHolder_; }
    const std::shared_ptr<VLTFeedHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<VLTTabBar>& tabBar() const { return tabBar_; }
    const std::vector<std::shared_ptr<VLTFeedContainerViewController>>& feedViews() const { return feedViews_; }
    const std::shared_ptr<platform::PageViewController>& feedPageViewController() const {
        return feedPageViewController_;
    }
    const std::shared_ptr<VLTFeedViewModel>& feedViewModel() const { return feedViewModel_; }
    const std::shared_ptr<VLTFeedAppTrackingTransparency>& trackingPermission() const { return ATTdelegate_; }

    void loadView() override;
    void viewDidLoad() override;
    /// Shown again, the selected page loads again if its load failed, as
    /// when its tab is selected.
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return platform::InterfaceOrientationMask::Portrait;
    }
    bool shouldAutorotate() const override { return false; }

    /// The header rebuilt and the list fetched again from its first page.
    void didReceivePermission() override;
    /// Shows the page of the bar's selection (an index past the last page is
    /// ignored); a page whose load failed, or that shows nothing but its error
    /// row, loads again (VLTFeedViewModelProtocol::retry). The same happens to
    /// the page shown when the app comes back to the foreground and when the
    /// screen is shown again.
    void tabBar(VLTTabBar& tabBar, const std::shared_ptr<VLTTabBarItem>& item) override;
    void showOfferTab() override;
    void showShoppingTab() override;
    /// The header shrinks as the list scrolls (over 0.1 s).
    void feedScrollViewDidScroll(platform::ScrollView& scrollView) override;

private:
    void setupTopBar(platform::View& root);
    void setupHeader();
    std::shared_ptr<VLTFeedHeaderView> instanciateHeaderView();
    void setupTabBar(platform::View& root);
    void setupPages(platform::View& root);
    void updateHeaderHeight(const platform::ScrollView& scrollView);
    void showInquiryPage();
    void close();
    /// The selected page loads again when its load failed (not while the
    /// screen's own first load runs).
    void retrySelectedPage();
    /// When the screen's first page, or a refresh, failed, the selected page
    /// (the single list, or the selected tab) asks again after the first
    /// back-off if the screen is shown then (else when it is shown again,
    /// comes back to the foreground or, with tabs, a tab is selected); a
    /// retry that fails waits out the page's own back-off
    /// (VLTFeedTabViewModel), and its page asks again.
    void listLoadFailed();
    bool isShown() const;
    std::shared_ptr<platform::Image> inquiryIcon() const;

    std::shared_ptr<VLTFeedConfig> config_;
    std::shared_ptr<VLTFeedProvider> provider_;
    bool shouldOverrideTopInset_ = false;
    double topInset_ = 0;

    std::shared_ptr<VLTFeedAppTrackingTransparency> ATTdelegate_;
    std::shared_ptr<platform::View> modalTopBar_;
    std::shared_ptr<platform::LayoutConstraint> modalTopBarHeightConstraint_;
    double topBarHeight_ = 44;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> inquiryButton_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<platform::View> headerViewHolder_;
    std::shared_ptr<VLTFeedHeaderView> headerView_;
    double headerDesiredHeight_ = 0;
    std::shared_ptr<platform::LayoutConstraint> headerHeightConstraint_;
    std::shared_ptr<VLTTabBar> tabBar_;
    std::shared_ptr<platform::LayoutConstraint> tabBarHeightConstraint_;
    std::shared_ptr<VLTFeedViewModel> feedViewModel_;
    std::size_t previousTabIndex_ = 0;
    std::shared_ptr<platform::PageViewController> feedPageViewController_;
    std::vector<std::shared_ptr<VLTFeedContainerViewController>> feedViews_;
    platform::ScopedDisposable rewardObservation_;
    platform::ObserverToken foregroundObserver_;
    platform::ScopedDisposable listFailures_;
    std::shared_ptr<platform::Timer> listRetry_;
    // The navigation bar's inquiry button, made once.
    std::shared_ptr<platform::BarButtonItem> inquiryBarButton_;
};

}  // namespace velotra
