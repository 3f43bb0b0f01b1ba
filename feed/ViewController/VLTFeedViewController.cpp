/*
 * Runs the feed screen: a top bar, a header holder, a tab bar and a horizontal pager are stacked
 * top to bottom, with one container page per tab type that yields a view model. viewDidLoad must
 * build them in that order, because each block's top constraint anchors to the bottom of the block
 * built before it. The feed view model drives shared state: its reward stream feeds whichever
 * header is current, and its fetch errors schedule a delayed retry. Foreground notifications,
 * appearance and tab changes also call retrySelectedPage, which retries only the selected tab's
 * page. Page scrolling shrinks the header, and a tracking-permission result rebuilds the header
 * and refreshes the feed.
 */
#include <velotra/feed/ViewController/VLTFeedViewController.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Network/VLTError.h>
#include <velotra/core/Velotra.h>
#include <velotra/feed/UI/Component/VLTFeedTabBarItemFactory.h>
#include <velotra/feed/UI/Header/VLTFeedATTHeaderView.h>
#include <velotra/feed/UI/Header/VLTFeedDefaultHeaderView.h>
#include <velotra/feed/ViewModel/VLTFeedRetryBackOff.h>
#include <velotra/feed/ViewModel/VLTFeedViewModelFactory.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/PageViewController.h>

#include <algorithm>

namespace velotra {

using platform::LayoutConstraint;
using platform::PageViewController;

namespace {
// Used when the config's topBarHeight is not positive; when presented modally,
// viewWillLayoutSubviews adds the status bar height to it.
constexpr double kDefaultTopBarHeight = 44;
// The title centre sits this far below the bar's centre, and both buttons align to the title, so
// with a 20-point status bar the bar is 64 tall, its centre is at 32 and the row sits at 45, below
// the status bar.
constexpr double kTitleOffset = 13;
constexpr double kButtonSize = 40;
constexpr double kButtonMargin = 10;
// Set to 0 in viewWillLayoutSubviews when the tab bar has exactly one item.
constexpr double kTabBarHeight = 50;
// Duration passed to View::animate for each header height change.
constexpr double kHeaderAnimation = 0.1;

// Requires that the object is already owned by a shared_ptr, which create() ensures; the cast
// narrows the base-typed pointer from shared_from_this to T.
template <class T>
std::weak_ptr<T> weakOf(T& object) {
    return std::static_pointer_cast<T>(object.shared_from_this());
}
}  // namespace

// make_shared here is what lets weakOf work later in viewDidLoad; either argument may be null, and
// viewDidLoad then supplies defaults.
std::shared_ptr<VLTFeedViewController> VLTFeedViewController::create(std::shared_ptr<VLTFeedConfig> config,
                                                                     std::shared_ptr<VLTFeedProvider> provider) {
    auto screen = std::make_shared<VLTFeedViewController>();
    screen->setConfig(std::move(config));
    screen->setProvider(std::move(provider));
    return screen;
}

VLTFeedViewController::VLTFeedViewController() = default;

void VLTFeedViewController::loadView() {
    // A fixed starting frame only; subviews are placed by constraints against this root.
    setView(std::make_shared<platform::View>(platform::Rect::make(0, 0, 375, 812)));
}

void VLTFeedViewController::viewDidLoad() {
    // Must come first: every setup step below reads config_ and provider_, and the default
    // provider is built from the default config.
    if (!config_) config_ = std::make_shared<VLTFeedConfig>("");
    if (!provider_) provider_ = std::make_shared<VLTFeedProvider>(config_);
    auto root = view();
    root->setBackgroundColor(platform::Color{1, 1, 1, 1});

    // Created before setupHeader, because instanciateHeaderView asks this delegate whether
    // authorization is still needed.
    ATTdelegate_ = VLTFeedAppTrackingTransparency::create();
    ATTdelegate_->setDelegate(weakOf(*this));
    // setupTopBar and setupTabBar read this view model, so it has to be set before they run.
    feedViewModel_ = provider_->feedViewModel();

    setupTopBar(*root);

    headerViewHolder_ = std::make_shared<platform::View>();
    headerViewHolder_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(headerViewHolder_);
    // Starts at 0; setupHeader raises it to the header's desired height and updateHeaderHeight
    // changes it while scrolling.
    headerHeightConstraint_ = headerViewHolder_->heightAnchor().constraintEqualToConstant(0);
    LayoutConstraint::activate({
        headerViewHolder_->topAnchor().constraintEqualTo(modalTopBar_->bottomAnchor()),
        headerViewHolder_->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        headerViewHolder_->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        headerHeightConstraint_,
    });
    // One observation for the screen's life; it feeds whichever header is current.
    std::weak_ptr<VLTFeedViewController> weak = weakOf(*this);
    // Values may arrive off the main thread, so delivery is moved to the main run loop.
    // headerView_ is read at delivery time, so a header rebuilt by setupHeader receives later
    // values without a new subscription.
    rewardObservation_ = feedViewModel_->reward().stream().subscribe([weak](const double& reward) {
        auto deliver = [weak, reward] {
            auto self = weak.lock();
            if (self && self->headerView_) self->headerView_->availableRewardDidUpdate(reward);
        };
        if (platform::RunLoop::isMainThread())
            deliver();
        else
            platform::RunLoop::main().post(deliver);
    });

    // Runs after the holder and its height constraint exist, since it adds the header into the
    // holder and sets that constraint.
    setupHeader();

    setupTabBar(*root);
    setupPages(*root);

    // Back in the foreground, the page shown loads again if its load failed.
    foregroundObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::application_notification::kWillEnterForeground, [weak](const platform::Notification&) {
            auto self = weak.lock();
            // Skipped when the view is not in a window, so a hidden screen does not reload.
            if (self && self->isViewLoaded() && self->view()->window()) self->retrySelectedPage();
        });

    // A failed first page (or refresh) is asked again on its own: a person
    // looking at an empty list or tab need not know to select it again.
    listFailures_ = feedViewModel_->fetchItemsCommand().errors().subscribe([weak](const platform::Error& error) {
        // Errors that do not convert to a VLTError, or carry any other code, all count as
        // failures.
        auto code = VLTError::fromStreamError(error);
        if (code && code->code() == VLTErrorCodeEmptyResponse) return;  // nothing to show: not a failure
        auto failed = [weak] {
            if (auto self = weak.lock()) self->listLoadFailed();
        };
        if (platform::RunLoop::isMainThread())
            failed();
        else
            platform::RunLoop::main().post(failed);
    });

    if (config_->shouldShowAppTrackingTransparencyDialog())
        ATTdelegate_->requestAppTrackingTransparencyPermissionIfNeeded();
}

// Cancels a pending retry before scheduling, so repeated failures keep a single timer. The delay
// is always VLTFeedRetryBackOff::kFirstSeconds and does not grow across failures.
void VLTFeedViewController::listLoadFailed() {
    if (listRetry_) listRetry_->invalidate();
    std::weak_ptr<VLTFeedViewController> weak = weakOf(*this);
    listRetry_ = platform::RunLoop::main().postAfter(platform::seconds(VLTFeedRetryBackOff::kFirstSeconds), [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The handle is cleared before retrying, so a failure of this retry schedules a fresh
        // timer instead of invalidating a spent one.
        self->listRetry_.reset();
        // If the screen is not shown when the timer fires, nothing is retried; viewDidAppear or
        // the foreground observer retries later.
        if (self->isShown()) self->retrySelectedPage();
    });
}

// True only when the view is loaded, in a window, and the shared Application exists and is Active.
bool VLTFeedViewController::isShown() const {
    if (!isViewLoaded() || !viewIfLoaded()->window()) return false;
    auto application = platform::Application::shared();
    return application && application->applicationState() == platform::ApplicationState::Active;
}

void VLTFeedViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Every appearance retries the selected page; retrySelectedPage itself decides whether there
    // is anything to do.
    retrySelectedPage();
}

// The config's icon wins over the bundled one; the in-bar button and the navigation bar button
// both use this.
std::shared_ptr<platform::Image> VLTFeedViewController::inquiryIcon() const {
    return config_->inquiryButtonIcon() ? config_->inquiryButtonIcon()
                                        : MivoResource::imageWithName("mv_ic_circle_question");
}

void VLTFeedViewController::setupTopBar(platform::View& root) {
    auto rootView = root.shared_from_this();
    modalTopBar_ = std::make_shared<platform::View>();
    modalTopBar_->setBackgroundColor(platform::Color::clear());
    modalTopBar_->setClipsToBounds(true);
    modalTopBar_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(modalTopBar_);
    // For example, a config height of 0 or -5 gives 44, and 60 stays 60.
    topBarHeight_ = config_->topBarHeight() > 0 ? config_->topBarHeight() : kDefaultTopBarHeight;
    modalTopBarHeightConstraint_ = modalTopBar_->heightAnchor().constraintEqualToConstant(topBarHeight_);

    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(config_->titleFont() ? *config_->titleFont() : platform::Font::boldSystem(17));
    titleLabel_->setText(feedViewModel_->title());
    std::weak_ptr<VLTFeedViewController> weak = weakOf(*this);
    inquiryButton_ = std::make_shared<platform::Button>();
    inquiryButton_->setImage(inquiryIcon(), platform::ControlState::Normal);
    inquiryButton_->addAction("showInquiryPage", [weak](platform::Control&) {
        if (auto self = weak.lock()) self->showInquiryPage();
    }, platform::ControlEvent::TouchUpInside);
    closeButton_ = std::make_shared<platform::Button>();
    closeButton_->setImage(config_->closeButtonIcon() ? config_->closeButtonIcon()
                                                      : MivoResource::imageWithName("trn_ic_close"),
                           platform::ControlState::Normal);
    closeButton_->addAction("close", [weak](platform::Control&) {
        if (auto self = weak.lock()) self->close();
    }, platform::ControlEvent::TouchUpInside);
    for (const auto& button : {inquiryButton_, closeButton_}) {
        button->imageView()->setContentMode(platform::View::ContentMode::ScaleAspectFit);
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    modalTopBar_->addSubview(titleLabel_);
    modalTopBar_->addSubview(inquiryButton_);
    modalTopBar_->addSubview(closeButton_);

    const auto& bar = modalTopBar_;
    // The bar is pinned to the root's top edge, not to a safe area, which is why the modal height
    // adds the status bar height.
    LayoutConstraint::activate({
        bar->topAnchor().constraintEqualTo(rootView->topAnchor()),
        bar->leadingAnchor().constraintEqualTo(rootView->leadingAnchor()),
        bar->trailingAnchor().constraintEqualTo(rootView->trailingAnchor()),
        modalTopBarHeightConstraint_,
        titleLabel_->centerXAnchor().constraintEqualTo(bar->centerXAnchor()),
        titleLabel_->centerYAnchor().constraintEqualTo(bar->centerYAnchor(), kTitleOffset),
        inquiryButton_->widthAnchor().constraintEqualToConstant(kButtonSize),
        inquiryButton_->heightAnchor().constraintEqualToConstant(kButtonSize),
        inquiryButton_->leadingAnchor().constraintEqualTo(bar->leadingAnchor(), kButtonMargin),
        inquiryButton_->centerYAnchor().constraintEqualTo(titleLabel_->centerYAnchor()),
        closeButton_->widthAnchor().constraintEqualToConstant(kButtonSize),
        closeButton_->heightAnchor().constraintEqualToConstant(kButtonSize),
        closeButton_->trailingAnchor().constraintEqualTo(bar->trailingAnchor(), -kButtonMargin),
        closeButton_->centerYAnchor().constraintEqualTo(titleLabel_->centerYAnchor()),
    });
}

// Has a side effect: it sets headerDesiredHeight_, which setupHeader and updateHeaderHeight read
// afterwards. The banner replaces the chosen class only when the config asks for it, no custom
// header class is configured, and authorization is still needed.
std::shared_ptr<VLTFeedHeaderView> VLTFeedViewController::instanciateHeaderView() {
    auto chosen = config_->headerViewClass() ? *config_->headerViewClass()
                                             : VLTViewClass<VLTFeedHeaderView>::of<VLTFeedDefaultHeaderView>();
    // The header is created at the root's current width; constraints then pin it to the holder.
    double width = view()->bounds().width();
    if (config_->shouldShowAppTrackingTransparencyGuideBanner() && chosen.is<VLTFeedDefaultHeaderView>() &&
        ATTdelegate_->isNeededAuthorization()) {
        auto banner = VLTViewClass<VLTFeedHeaderView>::of<VLTFeedATTHeaderView>();
        headerDesiredHeight_ = banner.desiredHeight();
        auto header = banner.create(platform::Rect::make(0, 0, width, headerDesiredHeight_));
        // Held weakly so the header's tap handler does not keep the tracking flow alive.
        std::weak_ptr<VLTFeedAppTrackingTransparency> flow = ATTdelegate_;
        header->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([flow](platform::GestureRecognizer&) {
            if (auto f = flow.lock()) f->requestAppTrackingTransparencyPermission();
        }));
        return header;
    }
    headerDesiredHeight_ = chosen.desiredHeight();
    return chosen.create(platform::Rect::make(0, 0, width, headerDesiredHeight_));
}

void VLTFeedViewController::setupHeader() {
    // Removes the old header, since didReceivePermission calls this again to swap the banner for
    // the normal header.
    if (headerView_) headerView_->removeFromSuperview();
    headerView_ = instanciateHeaderView();
    // If no header is created, the holder keeps its current height, which is 0 on the first setup.
    if (!headerView_) return;
    headerView_->setClipsToBounds(true);
    headerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    headerViewHolder_->addSubview(headerView_);
    LayoutConstraint::pinEdges(headerView_, headerViewHolder_);
    headerHeightConstraint_->setConstant(headerDesiredHeight_);
    // A new header shows the current reward at once.
    if (feedViewModel_) headerView_->availableRewardDidUpdate(feedViewModel_->reward().value());
    view()->setNeedsLayout();
}

void VLTFeedViewController::setupTabBar(platform::View& root) {
    tabBar_ = VLTTabBar::create();
    tabBar_->setBackgroundColor(config_->tabBackgroundColor() ? *config_->tabBackgroundColor()
                                                              : platform::Color::clear());
    tabBar_->setSelectedColor(config_->tabSelectedColor() ? *config_->tabSelectedColor()
                                                          : MivoColor::trn_Feed_theme_main());
    tabBar_->setNormalColor(config_->tabDefaultColor() ? *config_->tabDefaultColor() : MivoColor::trn_gray_darkest());
    tabBar_->setClipsToBounds(true);
    auto factory = VLTFeedTabBarItemFactory::factoryWithTabNames(config_->tabTextArray());
    std::vector<std::shared_ptr<VLTTabBarItem>> items;
    // Tab types with no item are skipped. tabBar() and retrySelectedPage use a tab index directly
    // as an index into feedViews_, so tabs and pages must both follow the same tabTypes order.
    for (auto type : feedViewModel_->tabTypes())
        if (auto item = factory->createForTabType(type)) items.push_back(item);
    tabBar_->setItems(std::move(items));
    // Tab selections arrive in tabBar() below.
    tabBar_->setDelegate(weakOf(*this));
    tabBar_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tabBar_);
    auto rootView = root.shared_from_this();
    tabBarHeightConstraint_ = tabBar_->heightAnchor().constraintEqualToConstant(kTabBarHeight);
    LayoutConstraint::activate({
        tabBar_->topAnchor().constraintEqualTo(headerViewHolder_->bottomAnchor()),
        tabBar_->leadingAnchor().constraintEqualTo(rootView->leadingAnchor()),
        tabBar_->trailingAnchor().constraintEqualTo(rootView->trailingAnchor()),
        tabBarHeightConstraint_,
    });
}

void VLTFeedViewController::setupPages(platform::View& root) {
    feedPageViewController_ = std::make_shared<PageViewController>(PageViewController::TransitionStyle::Scroll,
                                                                   PageViewController::NavigationOrientation::Horizontal);
    // Added as a child controller so the pager receives the appearance and layout calls of its
    // parent.
    addChild(feedPageViewController_);
    auto pagerView = feedPageViewController_->view();
    pagerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(pagerView);
    auto rootView = root.shared_from_this();
    LayoutConstraint::activate({
        pagerView->topAnchor().constraintEqualTo(tabBar_->bottomAnchor()),
        pagerView->bottomAnchor().constraintEqualTo(rootView->bottomAnchor()),
        pagerView->leadingAnchor().constraintEqualTo(rootView->leadingAnchor()),
        pagerView->trailingAnchor().constraintEqualTo(rootView->trailingAnchor()),
    });
    // Containers hold this screen weakly; their scroll events come back through
    // feedScrollViewDidScroll.
    std::weak_ptr<VLTFeedContainerViewDelegate> self = weakOf(*this);
    for (auto type : feedViewModel_->tabTypes()) {
        auto model = VLTFeedViewModelFactory::createForTabType(
            type, [provider = provider_] { return provider->getCpsCategoriesUseCase(); });
        if (!model) continue;
        model->setConfig(config_);
        model->setRepository(provider_->itemRepository());
        feedViews_.push_back(VLTFeedContainerViewController::create(config_, model, self));
    }
    // With no pages, the pager is left empty and tab selections return early in tabBar().
    if (!feedViews_.empty())
        feedPageViewController_->setViewControllers({feedViews_.front()}, PageViewController::NavigationDirection::Forward,
                                                    true);
}

// Chooses the own bar's height by context: inside a navigation controller the bar collapses and
// the navigation bar shows the title and button; when presented it is status bar plus
// topBarHeight_; otherwise 0. Returns early if layout runs before setupTopBar.
void VLTFeedViewController::viewWillLayoutSubviews() {
    if (!modalTopBarHeightConstraint_) return;
    if (auto navigation = navigationController()) {
        modalTopBarHeightConstraint_->setConstant(0);
        if (!navigation->isNavigationBarHidden()) {
            setTitle(feedViewModel_->title());
            // Made once: a layout pass runs often, and the bar keeps its button.
            if (!inquiryBarButton_) {
                std::weak_ptr<VLTFeedViewController> weak = weakOf(*this);
                inquiryBarButton_ = std::make_shared<platform::BarButtonItem>();
                inquiryBarButton_->image = inquiryIcon();
                inquiryBarButton_->style = platform::BarButtonItem::Style::Done;
                inquiryBarButton_->action = [weak] {
                    if (auto self = weak.lock()) self->showInquiryPage();
                };
            }
            auto& items = navigationItem().rightBarButtonItems;
            // Replaced only when it differs, so repeated layout passes do not reassign an
            // unchanged button list.
            if (items.size() != 1 || items.front() != inquiryBarButton_) items = {inquiryBarButton_};
        }
    } else if (presentingViewController()) {
        modalTopBarHeightConstraint_->setConstant(platform::Application::shared()->statusBarHeight() + topBarHeight_);
    } else {
        modalTopBarHeightConstraint_->setConstant(0);
    }
    // Once set to 0, the height is not set back to kTabBarHeight by this method.
    if (tabBar_->items().size() == 1) tabBarHeightConstraint_->setConstant(0);
}

void VLTFeedViewController::updateHeaderHeight(const platform::ScrollView& scrollView) {
    // Header height follows scrolling: with a desired height of 120, an offset of 30 gives 90 and
    // 150 gives 0. A negative offset, as in pull-to-refresh, gives more than 120, since only the
    // lower bound is clamped.
    double height = std::max(0.0, headerDesiredHeight_ - scrollView.contentOffset().y);
    auto root = view();
    auto constraint = headerHeightConstraint_;
    platform::View::animate(kHeaderAnimation, [constraint, root, height] {
        constraint->setConstant(height);
        root->setNeedsLayout();
        root->layoutIfNeeded();
    });
}

void VLTFeedViewController::feedScrollViewDidScroll(platform::ScrollView& scrollView) {
    if (headerHeightConstraint_) updateHeaderHeight(scrollView);
}

// Direction follows the index change, so 0 to 2 slides forward and 2 to 1 slides back. The header
// is then recomputed from the new page's own scroll offset so it matches that page.
void VLTFeedViewController::tabBar(VLTTabBar& bar, const std::shared_ptr<VLTTabBarItem>&) {
    std::size_t index = bar.selectedTabIndex();
    if (index >= feedViews_.size()) return;
    const auto& page = feedViews_[index];
    auto direction = previousTabIndex_ < index ? PageViewController::NavigationDirection::Forward
                                               : PageViewController::NavigationDirection::Reverse;
    feedPageViewController_->setViewControllers({page}, direction, true);
    if (auto scrollView = page->scrollView()) updateHeaderHeight(*scrollView);
    previousTabIndex_ = index;
    retrySelectedPage();
}

void VLTFeedViewController::retrySelectedPage() {
    // The screen's own first load (or a refresh) still running will fill the pages.
    if (!feedViewModel_ || feedViewModel_->fetchItemsCommand().isExecuting() || !tabBar_) return;
    // An index beyond the pages, possible when fewer pages than tabs were built, does nothing.
    std::size_t index = tabBar_->selectedTabIndex();
    if (index < feedViews_.size())
        if (const auto& model = feedViews_[index]->viewModel()) model->retry();
}

void VLTFeedViewController::refresh() {
    if (feedViewModel_) feedViewModel_->refresh();
}

void VLTFeedViewController::showOfferTab() {
    // Both methods select fixed positions 1 and 2, whatever tab types the view model reported.
    if (tabBar_) tabBar_->setSelectedTabIndex(1);
}

void VLTFeedViewController::showShoppingTab() {
    if (tabBar_) tabBar_->setSelectedTabIndex(2);
}

// Ignored before the view loads, since the header holder does not exist yet. Otherwise the header
// is rebuilt, because the banner may no longer apply, and the feed refreshes.
void VLTFeedViewController::didReceivePermission() {
    if (!isViewLoaded()) return;
    setupHeader();
    feedViewModel_->refresh();
}

void VLTFeedViewController::scrollToTop() {
    if (!tabBar_) return;
    std::size_t index = tabBar_->selectedTabIndex();
    if (index < feedViews_.size()) feedViews_[index]->scrollToTop();
}

void VLTFeedViewController::showInquiryPage() { Velotra::showInquiryPage(shared_from_this()); }

void VLTFeedViewController::close() {
    // Does nothing when the screen was not presented, for example when it is pushed onto a
    // navigation stack.
    if (auto presenting = presentingViewController()) presenting->dismiss(true);
}

}  // namespace velotra
