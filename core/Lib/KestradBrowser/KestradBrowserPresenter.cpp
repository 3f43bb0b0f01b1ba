#include <velotra/core/Lib/KestradBrowser/KestradBrowserPresenter.h>

#include <velotra/core/Lib/KestradBrowser/MivoOfferwallHandler.h>
#include <velotra/core/Lib/StoreKit/MivoStoreKit.h>
#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Utils/VLTURLExtra.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/Web/WebView.h>

#include <chrono>
#include <utility>

namespace velotra {

bool KestradBrowserPresenter::isTrustedOrigin(const platform::URL& url) const {
    // Origins, not text prefixes: "https://host.attacker.example" and
    // "https://host@attacker.example" are not of the host's origin.
    const std::string& text = url.absoluteString();
    // The kit's service origins in use, as the provider bound them when it was made.
    if (VLTIsServiceUrl(text)) return true;
    const auto page = hostFacts_.inquiryPageUrl();
    if (!page) return false;
    const auto inquiry = http::originOf(*page);
    const auto origin = http::originOf(text);
    return origin && origin == inquiry;
}

std::shared_ptr<KestradBrowserPresenter> KestradBrowserPresenter::create(
    std::weak_ptr<KestradBrowserViewProtocol> view, std::shared_ptr<MivoLandingInfo> landingInfo,
    std::shared_ptr<KestradBrowserEventDelegate> delegate, VLTHostFacts hostFacts) {
    std::shared_ptr<KestradBrowserPresenter> presenter(new KestradBrowserPresenter(
        std::move(view), std::move(landingInfo), std::move(delegate), std::move(hostFacts)));
    // Whether the application is active is read at each tick (the page can
    // be seen only then, whatever state it was in when the browser was
    // made); its notices only stop the tick while it is away and start a new
    // interval when it is back.
    std::weak_ptr<KestradBrowserPresenter> weak = presenter;
    auto& center = platform::NotificationCenter::defaultCenter();
    presenter->appObservers_.push_back(center.addObserver(
        platform::application_notification::kWillResignActive, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->stopTimer();
        }));
    presenter->appObservers_.push_back(center.addObserver(
        platform::application_notification::kDidBecomeActive, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) {
                self->stopTimer();
                self->startTimer();
            }
        }));
    if (presenter->delegate_) presenter->delegate_->didBrowserOpened();
    return presenter;
}

KestradBrowserPresenter::KestradBrowserPresenter(std::weak_ptr<KestradBrowserViewProtocol> view,
                                                 std::shared_ptr<MivoLandingInfo> landingInfo,
                                                 std::shared_ptr<KestradBrowserEventDelegate> delegate,
                                                 VLTHostFacts hostFacts)
    : view_(std::move(view)),
      landingInfo_(std::move(landingInfo)),
      delegate_(std::move(delegate)),
      hostFacts_(std::move(hostFacts)),
      userDefaults_(platform::KeyValueStore::standard()) {}

KestradBrowserPresenter::~KestradBrowserPresenter() {
    if (timer_) timer_->invalidate();
}

std::int64_t KestradBrowserPresenter::reward() const { return landingInfo_ ? landingInfo_->reward() : 0; }

std::int64_t KestradBrowserPresenter::minimumStay() const {
    return landingInfo_ ? landingInfo_->durationInMillis() : 0;
}

// MARK: Screen events

void KestradBrowserPresenter::viewDidAppear() { startTimer(); }

void KestradBrowserPresenter::viewDidDisappear() { stopTimer(); }

void KestradBrowserPresenter::viewDidClose() {
    stopTimer();
    if (closed_) return;
    closed_ = true;
    if (delegate_) delegate_->didBrowserClosed();
}

void KestradBrowserPresenter::screenWentAway() {
    stopTimer();
    landingEnded_ = true;
    delegate_.reset();  // whatever still holds this presenter can report nothing
}

void KestradBrowserPresenter::webViewDidScroll(double y, double contentHeight, double visibleHeight) {
    if (!isPageLoaded()) return;
    if (auto view = view_.lock()) view->hideRewardGuideView();
    // A bonus is time like a tick's: it is credited only while the stay
    // counts and a person can see the page. A scroll to the end nobody could
    // see earns nothing and leaves the bonus to a later one that is seen.
    if (!isScrollFinished_ && y > contentHeight - visibleHeight && isStayCounting()) {
        isScrollFinished_ = true;
        progress_ += kScrollBonus;
    }
}

void KestradBrowserPresenter::navigationBackButtonDidClick() {
    auto view = view_.lock();
    if (!view) return;
    // A reward of 0 or less, or a landing that can no longer pay, is nothing
    // to warn about.
    if (shouldPlayRewardProgress()) {
        isDialogShown_ = true;
        if (isPageLoaded()) {
            view->showExitDialog(reward(), static_cast<double>(progress_), static_cast<double>(minimumStay()));
        } else {
            view->showExitDialogBeforePageLoaded(reward(), static_cast<double>(minimumStay()));
        }
        stopTimer();
        return;
    }
    view->dismissView();
}

void KestradBrowserPresenter::rewardAlertDialogDidPositiveButtonClicked() {
    // A second tap on a dialog already going away does nothing.
    if (!isDialogShown_) return;
    isDialogShown_ = false;
    if (auto view = view_.lock()) view->dismissRewardExitDialog();
    startTimer();  // resumes the stay, crediting nothing
}

void KestradBrowserPresenter::rewardAlertDialogDidNegativeButtonClicked() {
    auto view = view_.lock();
    if (!view) return;
    view->dismissRewardExitDialog();
    view->dismissView();
}

void KestradBrowserPresenter::rewardProgressViewDidClicked() {
    auto view = view_.lock();
    if (!view) return;
    isDialogShown_ = true;
    stopTimer();
    if (isPageLoaded()) {
        view->showGuideDialog(reward(), static_cast<double>(progress_), static_cast<double>(minimumStay()));
    } else {
        view->showGuideDialogBeforePageLoaded(reward(), static_cast<double>(minimumStay()));
    }
}

void KestradBrowserPresenter::rewardGuideViewDidPositiveButtonClicked() {
    if (auto view = view_.lock()) view->hideRewardGuideView();
    doMarkOnboardingComplete();
}

// MARK: Navigation policy

void KestradBrowserPresenter::decidePolicyForNavigationAction(
    platform::WebView& webView, const platform::NavigationAction& action,
    std::function<void(platform::NavigationActionPolicy)> decisionHandler) {
    using Policy = platform::NavigationActionPolicy;
    auto decide = [&decisionHandler](Policy policy) {
        if (decisionHandler) decisionHandler(policy);
    };
    const bool mainFrame = action.targetFrame && action.targetFrame->isMainFrame;
    if (!action.request.url) return decide(mainFrame ? Policy::Cancel : Policy::Allow);
    const platform::URL& url = *action.request.url;
    auto view = view_.lock();

    if (MivoStoreKit::canOpenURL(url)) {
        if (view) view->launchSKStoreProduct(url);
        return decide(Policy::Cancel);
    }
    auto webViewPtr = std::static_pointer_cast<platform::WebView>(webView.shared_from_this());
    if (MivoOfferwallHandler::openURL(url, webViewPtr)) return decide(Policy::Cancel);
    // The kit's own links that nothing here took (a failed offerwall check,
    // an unknown command) end here: they never leave the kit.
    if (VLTURLIsKitScheme(url)) return decide(Policy::Cancel);

    if (!mainFrame) return decide(Policy::Allow);

    if (delegate_) delegate_->didUrlLoading(url.absoluteString());

    if (VLTURLIsDeepLinkScheme(url) && canLaunchUrl(url)) {
        if (!isPageLoaded()) {
            if (delegate_) delegate_->didDeepLinkOpened();
            if (view) view->dismissView();
        }
        if (view) view->launchExternalBrowser(url);
        return decide(Policy::Cancel);
    }

    if (isAllowedDomain(url)) {
        if (!VLTURLIsHttpScheme(url)) return decide(Policy::Cancel);
        if (view) setRewardWidgets(*view);
        return decide(Policy::Allow);
    }

    if (view) view->launchExternalBrowser(url);
    decide(Policy::Cancel);
}

void KestradBrowserPresenter::setRewardWidgets(KestradBrowserViewProtocol& view) {
    if (shouldPlayRewardProgress()) {
        view.attachRewardProgressView();
        if (!isNeededOnboarding()) {
            view.showRewardProgressView();
        } else {
            view.attachRewardGuideView();
            view.showRewardGuideAndProgressView();
        }
    } else {
        view.detachRewardProgressView();
        view.detachRewardGuideView();
    }
}

void KestradBrowserPresenter::decidePolicyForNavigationResponse(
    platform::WebView&, const platform::NavigationResponse& response,
    std::function<void(platform::NavigationResponsePolicy)> decisionHandler) {
    if (response.isForMainFrame) {
        VLTLog(response.response.mimeType);
        // The page is shown all the same; for the stay it is a failed page.
        failedMainFrameReply_ = response.response.statusCode >= 400;
    }
    if (decisionHandler) decisionHandler(platform::NavigationResponsePolicy::Allow);
}

void KestradBrowserPresenter::didFinishNavigation(platform::WebView& webView, const platform::Navigation&) {
    if (std::exchange(failedMainFrameReply_, false)) {
        pageFailed("the page answered with an HTTP error status");
        return;
    }
    const auto url = webView.url();
    if (!url) {
        VLTLog("navigation finished without a URL; ignored");
        return;
    }
    VLTLog(url->absoluteString());
    if (!isPageLoaded()) {
        firstLandingUrl_ = url;
        startTimer();
    }
    if (!previousUrl_ || !(*url == *previousUrl_)) {
        if (delegate_) delegate_->didPageLoaded();
        handlePageLoaded();
    }
    previousUrl_ = url;
}

void KestradBrowserPresenter::didFailNavigation(platform::WebView&, const platform::Navigation&,
                                                const platform::Error& error) {
    failedMainFrameReply_ = false;
    pageFailed(error.description());
}

void KestradBrowserPresenter::pageFailed(const std::string& reason) {
    VLTLog("failed - " + reason);
    // Once the landing page finished, a later page that fails shows its error
    // and the stay counts on.
    if (isPageLoaded() || landingEnded_) return;
    landingEnded_ = true;
    stopTimer();
    if (auto view = view_.lock()) {
        view->detachRewardProgressView();
        view->detachRewardGuideView();
    }
    if (delegate_) delegate_->didPageLoadError();
}

std::shared_ptr<platform::WebView> KestradBrowserPresenter::createWebView(
    platform::WebView&, const std::shared_ptr<platform::WebViewConfiguration>&,
    const platform::NavigationAction& action, const platform::WindowFeatures&) {
    if (action.request.url) {
        if (auto view = view_.lock()) view->launchExternalBrowser(*action.request.url);
    }
    return nullptr;
}

// MARK: Domains

bool KestradBrowserPresenter::canLaunchUrl(const platform::URL& url) const {
    return platform::Application::shared()->canOpenURL(url);
}

bool KestradBrowserPresenter::isAllowedDomain(const platform::URL& url) const {
    if (!isPageLoaded()) return true;
    if (isUrlFromTrustedDomain(url)) return true;
    const auto& firstHost = firstLandingUrl_->host();
    if (!firstHost || firstHost->empty() || !url.host()) return false;
    return *firstHost == *url.host();
}

bool KestradBrowserPresenter::isUrlFromTrustedDomain(const platform::URL& url) const {
    return isTrustedOrigin(url) || (previousUrl_ && isTrustedOrigin(*previousUrl_));
}

// MARK: Stay timer

bool KestradBrowserPresenter::shouldPlayRewardProgress() const {
    return landingInfo_ && reward() >= 1 && progress_ < minimumStay() && !landingEnded_ && !closed_;
}

bool KestradBrowserPresenter::mayCount() const {
    return isPageLoaded() && !landed_ && !landingEnded_ && !closed_ && !isDialogShown_;
}

bool KestradBrowserPresenter::isPageSeen() const {
    auto view = view_.lock();
    if (!view) return false;
    const double share = view->pageSeenShare();
    return share > 0 && share >= kSeenShare;
}

bool KestradBrowserPresenter::isStayCounting() const { return mayCount() && isPageSeen(); }

bool KestradBrowserPresenter::isNeededOnboarding() const {
    return !(userDefaults_ && userDefaults_->boolValue(kOnboardingKey));
}

void KestradBrowserPresenter::doMarkOnboardingComplete() {
    if (!userDefaults_) return;
    userDefaults_->set(kOnboardingKey, true);
    userDefaults_->synchronize();
}

bool KestradBrowserPresenter::isTimerRunning() const { return timer_ && timer_->isValid(); }

void KestradBrowserPresenter::startTimer() {
    // A new tick starts a full interval from now: time is credited only once
    // it has passed on the page, seen at its start and at its end.
    if (!mayCount() || isTimerRunning()) return;
    seenAtLastTick_ = isPageSeen();
    // The timer holds its presenter weakly (the screen owns the presenter), so
    // a screen that goes away takes its timer with it instead of leaking both.
    std::weak_ptr<KestradBrowserPresenter> weak = weak_from_this();
    timer_ = platform::RunLoop::main().scheduleTimer(std::chrono::milliseconds(250), true, platform::TimerMode::Common,
                                                     [weak] {
                                                         if (auto self = weak.lock()) self->timerDidPassTime();
                                                     });
}

void KestradBrowserPresenter::stopTimer() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
}

void KestradBrowserPresenter::timerDidPassTime() {
    if (!mayCount()) return;
    const bool seen = isPageSeen();
    const bool seenThroughout = seen && seenAtLastTick_;
    seenAtLastTick_ = seen;
    if (!seenThroughout) return;
    progress_ += kTickCredit;
    auto view = view_.lock();
    if (view) view->rewardProgressViewUpdateProgress(static_cast<double>(progress_), static_cast<double>(minimumStay()));
    if (progress_ >= minimumStay()) {
        landed_ = true;
        if (view) {
            view->showRewardCompleteAnimation();
            view->hideRewardGuideView();
        }
        if (delegate_) delegate_->didLanding();
        stopTimer();
    }
}

void KestradBrowserPresenter::handlePageLoaded() {
    ++pagesCount_;
    // The second new page's bonus, only if a person can see the page as it
    // comes: a page that moves on by itself while covered or in the
    // background earns nothing.
    if (pagesCount_ == 2 && isStayCounting()) progress_ += kPageBonus;
}

}  // namespace velotra
