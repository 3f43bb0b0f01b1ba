/*
 * Runs an in-app browser screen for a reward landing. It builds a web view, a back button, a guide
 * card and a reward badge. It hands every tap, scroll and appearance change to a
 * KestradBrowserPresenter, which it creates in viewDidLoad. It carries out that presenter's
 * requests through the KestradBrowserViewProtocol methods: animating the card and badge,
 * presenting reward dialogs, closing itself, and opening the system browser or a store sheet. The
 * presenter sees the screen only through a weak pointer. Every control captures the presenter
 * weakly, so the screen alone keeps it alive.
 */
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Lib/RewardView/MivoRewardViews.h>
#include <velotra/core/Lib/StoreKit/MivoStoreKit.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/core/Utils/VLTTextFormat.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/TabBarController.h>
#include <velotra/platform/UI/Visibility.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/platform/Web/WebView.h>

namespace velotra {

using platform::AffineTransform;
using platform::LayoutConstraint;
using platform::LayoutGuideKind;
using platform::Rect;
using platform::View;

namespace {

// Shared timings in seconds. Each show/hide animation first applies its start state over
// kStepDuration. It then runs the visible change over kFadeDuration from that step's completion,
// so the fade always begins from the start state just set.
constexpr double kFadeDuration = 0.7;
constexpr double kStepDuration = 0.001;
constexpr double kPopDuration = 0.3;

// Keeps the view's current x translation and adds `distance` to its y translation; any scale is
// dropped. Example: tx 5, ty 10, distance 120 gives translation(5, 130).
AffineTransform movedDownBy(const View& view, double distance) {
    const AffineTransform t = view.transform();
    return AffineTransform::translation(t.tx, t.ty + distance);
}

}  // namespace

// Always builds through make_shared, because viewDidLoad calls self(), which relies on
// shared_from_this and so needs shared ownership.
std::shared_ptr<KestradBrowserViewController> KestradBrowserViewController::create(
    std::shared_ptr<MivoLandingInfo> landingInfo, std::shared_ptr<KestradBrowserEventDelegate> delegate,
    VLTHostFacts hostFacts) {
    return std::make_shared<KestradBrowserViewController>(std::move(landingInfo), std::move(delegate),
                                                          std::move(hostFacts));
}

KestradBrowserViewController::KestradBrowserViewController(std::shared_ptr<MivoLandingInfo> landingInfo,
                                                           std::shared_ptr<KestradBrowserEventDelegate> delegate,
                                                           VLTHostFacts hostFacts)
    : landingInfo_(std::move(landingInfo)), delegate_(std::move(delegate)), hostFacts_(std::move(hostFacts)) {}

// shared_from_this hands back a base-class pointer; the static cast recovers this type for the
// presenter's weak view reference and the store kit.
std::shared_ptr<KestradBrowserViewController> KestradBrowserViewController::self() {
    return std::static_pointer_cast<KestradBrowserViewController>(shared_from_this());
}

// The landing's duration in milliseconds, or 0 with no landing info. It is the badge's full time,
// e.g. 15000 for a 15 s stay.
double KestradBrowserViewController::minimumStay() const {
    return landingInfo_ ? static_cast<double>(landingInfo_->durationInMillis()) : 0.0;
}

// Order matters: the presenter must exist before the web view delegates and the button targets are
// wired to it. layout() runs last because its constraints tie each subview to root, so all of them
// must already be added.
void KestradBrowserViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto me = self();
    auto root = view();
    // The presenter gets only a weak pointer to this screen, since the screen owns the presenter.
    presenter_ =
        KestradBrowserPresenter::create(std::weak_ptr<KestradBrowserViewProtocol>(me), landingInfo_, delegate_, hostFacts_);
    std::weak_ptr<KestradBrowserPresenter> weakPresenter = presenter_;

    if (landingInfo_ && landingInfo_->title()) navigationItem().title = *landingInfo_->title();

    backButton_ = std::make_shared<platform::Button>();
    backButton_->setImage(MivoResource::imageWithName("mivo_arrow_left_icon"), platform::ControlState::Normal);
    // Captures the presenter weakly, so the button does not keep it alive once the screen is gone.
    backButton_->addAction("navigationBackButtonDidClick", [weakPresenter](platform::Control&) {
        if (auto p = weakPresenter.lock()) p->navigationBackButtonDidClick();
    }, platform::ControlEvent::TouchUpInside);
    backButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Both the constraints and the frame fix the icon at 24x24 points, for a bar item holding a
    // custom view.
    LayoutConstraint::activate({backButton_->widthAnchor().constraintEqualToConstant(24),
                                backButton_->heightAnchor().constraintEqualToConstant(24)});
    backButton_->setFrame(Rect{0, 0, 24, 24});
    navigationItem().setLeftBarButtonItem(platform::BarButtonItem::withCustomView(backButton_));

    webView_ = platform::WebView::create(Rect{});
    webView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    webView_->setAllowsBackForwardNavigationGestures(true);
    // Scroll events come back to this screen, which passes them on; page UI and navigation events
    // go straight to the presenter.
    webView_->scrollView()->setDelegate(std::weak_ptr<platform::ScrollViewDelegate>(me));
    webView_->setUIDelegate(presenter_);
    webView_->setNavigationDelegate(presenter_);
    root->addSubview(webView_);

    rewardGuideView_ = MivoRewardGuideView::create(Rect{});
    rewardGuideView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    rewardGuideView_->setPositiveButtonTarget(presenter_, [weakPresenter] {
        if (auto p = weakPresenter.lock()) p->rewardGuideViewDidPositiveButtonClicked();
    });
    // The card and the badge start hidden; the presenter shows them later through the attach and
    // show calls.
    rewardGuideView_->setHidden(true);
    root->addSubview(rewardGuideView_);

    rewardProgressView_ = MivoRewardProgressView::create(Rect{});
    rewardProgressView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The badge shows 0 as its reward when there is no landing info.
    rewardProgressView_->setReward(landingInfo_ ? landingInfo_->reward() : 0);
    rewardProgressView_->setHidden(true);
    rewardProgressView_->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weakPresenter](platform::GestureRecognizer&) {
            if (auto p = weakPresenter.lock()) p->rewardProgressViewDidClicked();
        }));
    root->addSubview(rewardProgressView_);

    // No landing info, or a URL that does not parse, leaves the optional empty, and the request is
    // still loaded.
    std::optional<platform::URL> url;
    if (landingInfo_) url = platform::URL::parse(landingInfo_->url());
    webView_->load(platform::URLRequest(url));

    layout();
}

void KestradBrowserViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (presenter_) presenter_->viewDidAppear();
}

void KestradBrowserViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (!presenter_) return;
    // Decides between pausing and ending the landing: a screen presented over this one means it
    // will come back, anything else counts as a close.
    if (isCovered()) {
        presenter_->viewDidDisappear();
    } else {
        presenter_->viewDidClose();
    }
}

double KestradBrowserViewController::pageSeenShare() const {
    return webView_ ? platform::seenShare(*webView_) : 0.0;
}

// A presented screen that is already being dismissed does not count, so closing a dialog is not
// taken as covering.
bool KestradBrowserViewController::isCovered() const {
    auto cover = presentedViewController();
    return cover && !cover->isBeingDismissed();
}

KestradBrowserViewController::~KestradBrowserViewController() {
    // Whatever still holds the presenter (a guide card's or dialog's button,
    // a view tree left in a window) must not run this landing on.
    if (presenter_) presenter_->screenWentAway();
}

void KestradBrowserViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
    if (presenter_) {
        // Sends the vertical offset, the total content height and the visible height, in that
        // order, from which the presenter can judge how far the page has been read.
        presenter_->webViewDidScroll(scrollView.contentOffset().y, scrollView.contentSize().height,
                                     scrollView.bounds().size.height);
    }
}

// MARK: Layout

bool KestradBrowserViewController::hasNotch() const {
    // A key window with a bottom safe-area inset above zero counts as a notch; no key window means
    // no notch.
    auto window = platform::Application::shared()->keyWindow();
    return window && window->windowSafeAreaInsets().bottom > 0;
}

// The web view fills root edge to edge. The card is kGuideHeight (120) tall and sits 24 points in
// from the leading edge. With a notch it is pinned to the layout margins with no inset; without
// one, to the view edges 8 points in. Example: without a notch, trailing and bottom use -8.
void KestradBrowserViewController::layout() {
    auto root = view();
    const bool notch = hasNotch();
    const auto guide = notch ? LayoutGuideKind::LayoutMargins : LayoutGuideKind::View;
    const double inset = notch ? 0 : 8;
    const auto& card = rewardGuideView_;
    LayoutConstraint::activate({
        webView_->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        webView_->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        webView_->topAnchor().constraintEqualTo(root->topAnchor()),
        webView_->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        card->heightAnchor().constraintEqualToConstant(kGuideHeight),
        card->leadingAnchor().constraintEqualTo(root->anchor(platform::LayoutAttribute::Leading, guide), 24),
        card->trailingAnchor().constraintEqualTo(root->anchor(platform::LayoutAttribute::Trailing, guide), -inset),
        card->bottomAnchor().constraintEqualTo(root->anchor(platform::LayoutAttribute::Bottom, guide), -inset),
    });
    layoutRewardProgressView();
}

// Pins the kBadgeSize (64) square badge 8 points inside the card's trailing and bottom edges. It
// therefore follows the card's position even while the card is hidden.
void KestradBrowserViewController::layoutRewardProgressView() {
    const auto& badge = rewardProgressView_;
    LayoutConstraint::activate({
        badge->widthAnchor().constraintEqualToConstant(kBadgeSize),
        badge->heightAnchor().constraintEqualToConstant(kBadgeSize),
        badge->trailingAnchor().constraintEqualTo(rewardGuideView_->trailingAnchor(), -8),
        badge->bottomAnchor().constraintEqualTo(rewardGuideView_->bottomAnchor(), -8),
    });
}

// MARK: Closing

bool KestradBrowserViewController::isModal() const {
    // Needed to compare identities inside a const method.
    auto me = const_cast<KestradBrowserViewController*>(this)->shared_from_this();
    // Presented itself (not merely inside something presented, as in the bottom sheet).
    if (auto presenting = presentingViewController(); presenting && presenting->presentedViewController() == me) {
        return true;
    }
    // Also modal when the navigation controller holding this screen is what was presented.
    if (auto nav = navigationController()) {
        if (auto presenting = nav->presentingViewController();
            presenting && presenting->presentedViewController() == nav) {
            return true;
        }
    }
    // Checks whether the tab bar controller's presenter is itself a tab bar controller.
    if (auto tab = tabBarController()) {
        if (std::dynamic_pointer_cast<platform::TabBarController>(tab->presentingViewController())) return true;
    }
    return false;
}

// When modal, this screen is dismissed if it was presented itself, otherwise its navigation
// controller is. Its presenting controller is asked to dismiss. When not modal, the screen is
// popped only if it is the top of its navigation stack; otherwise nothing happens.
void KestradBrowserViewController::dismissView() {
    if (isModal()) {
        std::shared_ptr<ViewController> presented = shared_from_this();
        if (auto nav = navigationController(); nav && !(presentingViewController() &&
                                                        presentingViewController()->presentedViewController() == presented)) {
            presented = nav;
        }
        auto presenting = presented->presentingViewController();
        if (presenting) presenting->dismiss(true);
        return;
    }
    if (auto nav = navigationController()) {
        if (nav->topViewController() == shared_from_this()) nav->popViewController(true);
    }
}

// MARK: Badge and guide card

void KestradBrowserViewController::attachRewardProgressView() { rewardProgressView_->setHidden(false); }

// Attach and detach only toggle visibility; the show and hide calls animate alpha, so the two are
// used together.
void KestradBrowserViewController::detachRewardProgressView() { rewardProgressView_->setHidden(true); }

void KestradBrowserViewController::showRewardProgressView() {
    rewardProgressView_->setAlpha(0);
    auto badge = rewardProgressView_;
    View::animate(kFadeDuration, [badge] { badge->setAlpha(1); });
}

void KestradBrowserViewController::hideRewardProgressView() {
    rewardProgressView_->setAlpha(1);
    auto badge = rewardProgressView_;
    View::animate(kFadeDuration, [badge] { badge->setAlpha(0); });
}

// The second argument is ignored: progress is always measured against minimumStay().
void KestradBrowserViewController::rewardProgressViewUpdateProgress(double progress, double) {
    rewardProgressView_->setProgress(progress, minimumStay());
}

// Pops the badge to 110% over 0.3 s, then shrinks it to 0.001 over another 0.3 s. Nothing here
// restores its size afterwards.
void KestradBrowserViewController::showRewardCompleteAnimation() {
    auto badge = rewardProgressView_;
    badge->showCompleteIcon();
    View::animate(
        kPopDuration, [badge] { badge->setTransform(AffineTransform::scale(1.1, 1.1)); },
        [badge](bool) { View::animate(kPopDuration, [badge] { badge->setTransform(AffineTransform::scale(0.001, 0.001)); }); });
}

void KestradBrowserViewController::attachRewardGuideView() { rewardGuideView_->setHidden(false); }

void KestradBrowserViewController::detachRewardGuideView() { rewardGuideView_->setHidden(true); }

// Starts the card transparent and one card height below its place, then fades and slides it in
// over 0.7 s. Ending at identity also clears any x translation.
void KestradBrowserViewController::showRewardGuideView() {
    auto card = rewardGuideView_;
    View::animate(
        kStepDuration,
        [card] {
            card->setAlpha(0);
            card->setTransform(movedDownBy(*card, card->frame().size.height));
        },
        [card](bool) {
            View::animate(kFadeDuration, [card] {
                card->setAlpha(1);
                card->setTransform(AffineTransform::identity());
            });
        });
}

// The reverse of showRewardGuideView: the card is made opaque at once, then fades out while
// sliding down by its own height.
void KestradBrowserViewController::hideRewardGuideView() {
    auto card = rewardGuideView_;
    View::animate(
        kStepDuration, [card] { card->setAlpha(1); },
        [card](bool) {
            View::animate(kFadeDuration, [card] {
                card->setAlpha(0);
                card->setTransform(movedDownBy(*card, card->frame().size.height));
            });
        });
}

// The root height is read once, before animating. Both views then start at y translation equal to
// that height (set, not added), keeping their x. Example: root 800 tall means each starts 800
// points below its place, then fades and slides up together.
void KestradBrowserViewController::showRewardGuideAndProgressView() {
    auto card = rewardGuideView_;
    auto badge = rewardProgressView_;
    const double height = view()->bounds().size.height;
    View::animate(
        kStepDuration,
        [card, badge, height] {
            for (const std::shared_ptr<View>& v : {std::shared_ptr<View>(card), std::shared_ptr<View>(badge)}) {
                v->setAlpha(0);
                v->setTransform(AffineTransform::translation(v->transform().tx, height));
            }
        },
        [card, badge](bool) {
            View::animate(kFadeDuration, [card, badge] {
                for (const std::shared_ptr<View>& v : {std::shared_ptr<View>(card), std::shared_ptr<View>(badge)}) {
                    v->setAlpha(1);
                    v->setTransform(AffineTransform::identity());
                }
            });
        });
}

// MARK: Dialogs

namespace {

// `duration` is in milliseconds: it is converted to int32 by json::saturatingCast, then divided by
// 1000 with the remainder dropped. Example: 15500 gives 15. That count fills the first integer
// placeholder of the localized text.
std::string beforeLoadDescription(double duration) {
    const std::int32_t seconds = json::saturatingCast<std::int32_t>(duration) / 1000;
    return VLTFillFirstIntegerPlaceholder(
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_description_before_load"), seconds);
}

}  // namespace

// The exit dialog offers leave (negative) and stay (positive) buttons with the current progress.
void KestradBrowserViewController::showExitDialog(std::int64_t reward, double progress, double duration) {
    showRewardAlertDialog(MivoRewardAlertDialogViewModel::viewModelWithTitle(
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_title"),
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_description"),
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_leave"),
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_stay"), reward, progress, duration));
}

// Before the page loads, progress is passed as 0 and the text names the required stay in seconds.
void KestradBrowserViewController::showExitDialogBeforePageLoaded(std::int64_t reward, double duration) {
    showRewardAlertDialog(MivoRewardAlertDialogViewModel::viewModelWithTitle(
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_title"), beforeLoadDescription(duration),
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_leave"),
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_stay"), reward, 0, duration));
}

// Guide dialogs have no negative button, only a confirm button.
void KestradBrowserViewController::showGuideDialog(std::int64_t reward, double progress, double duration) {
    showRewardAlertDialog(MivoRewardAlertDialogViewModel::viewModelWithTitle(
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_guide_title"),
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_description"), std::nullopt,
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_guide_confirm"), reward, progress,
        duration));
}

void KestradBrowserViewController::showGuideDialogBeforePageLoaded(std::int64_t reward, double duration) {
    showRewardAlertDialog(MivoRewardAlertDialogViewModel::viewModelWithTitle(
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_guide_title"),
        beforeLoadDescription(duration), std::nullopt,
        MivoResource::localizedString("mv_browser_landing_reward_alert_dialog_guide_confirm"), reward, 0, duration));
}

// Presented over the current context with a cross-dissolve, so the page stays visible behind it.
// Both buttons reach the presenter through a weak pointer.
void KestradBrowserViewController::showRewardAlertDialog(const MivoRewardAlertDialogViewModel& viewModel) {
    auto dialog = std::make_shared<MivoRewardAlertDialogViewController>();
    dialog->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
    dialog->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
    dialog->setViewModel(viewModel);
    std::weak_ptr<KestradBrowserPresenter> weakPresenter = presenter_;
    dialog->setPositiveButtonTarget(presenter_, [weakPresenter] {
        if (auto p = weakPresenter.lock()) p->rewardAlertDialogDidPositiveButtonClicked();
    });
    dialog->setNegativeButtonTarget(presenter_, [weakPresenter] {
        if (auto p = weakPresenter.lock()) p->rewardAlertDialogDidNegativeButtonClicked();
    });
    present(dialog, true);
}

void KestradBrowserViewController::dismissRewardExitDialog() {
    // Only what the screen presents: with nothing presented, a dismissal
    // would close the screen itself.
    if (presentedViewController()) dismiss(true);
}

// MARK: Doors out

void KestradBrowserViewController::launchExternalBrowser(const platform::URL& url) {
    // Opens through the shared application with no options and no completion handler.
    platform::Application::shared()->openURL(url, {}, {});
}

void KestradBrowserViewController::launchSKStoreProduct(const platform::URL& url) {
    // Kept in a field because the store sheet holds it weakly. Each call replaces the previous
    // instance.
    storeKit_ = std::make_shared<MivoStoreKit>();
    storeKit_->openURL(url, self());
}

}  // namespace velotra
