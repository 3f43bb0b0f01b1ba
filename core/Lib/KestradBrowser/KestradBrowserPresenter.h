#pragma once

#include <velotra/core/Lib/KestradBrowser/KestradBrowserEventDelegate.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewProtocol.h>
#include <velotra/core/Lib/KestradBrowser/MivoLandingInfo.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/Web/NavigationDelegate.h>
#include <velotra/platform/Web/UIDelegate.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

namespace platform {
class KeyValueStore;
class NotificationObserver;
class Timer;
}  // namespace platform

/// What the browser screen forwards to its presenter, beside the web view's
/// navigation and UI delegate calls.
class KestradBrowserPresenterProtocol : public platform::NavigationDelegate,
                                                       public platform::UIDelegate {
public:
    ~KestradBrowserPresenterProtocol() override = default;
    /// The screen shows again after a cover: the stay resumes.
    virtual void viewDidAppear() = 0;
    /// The screen was covered (it is still there): the stay pauses.
    virtual void viewDidDisappear() = 0;
    /// The screen was dismissed or removed: the landing ends (sends
    /// `didBrowserClosed` once).
    virtual void viewDidClose() = 0;
    /// The screen is gone without closing (freed while shown): the landing
    /// ends without a word from here, and nothing is sent any more; the
    /// screen's event delegate, once let go, reports the close.
    virtual void screenWentAway() = 0;
    /// `webViewDidScrollToY:contentHeight:visibleHeight:` - the page scrolled to
    /// `y` of `contentHeight`, `visibleHeight` of it on screen.
    virtual void webViewDidScroll(double y, double contentHeight, double visibleHeight) = 0;
    virtual void navigationBackButtonDidClick() = 0;
    virtual void rewardAlertDialogDidPositiveButtonClicked() = 0;
    virtual void rewardAlertDialogDidNegativeButtonClicked() = 0;
    virtual void rewardProgressViewDidClicked() = 0;
    virtual void rewardGuideViewDidPositiveButtonClicked() = 0;
};

/// The in-app browser's logic: the navigation policy, the timed stay, when
/// the badge, guide card and dialogs show, and the browser events it sends to
/// its event delegate (the hub).
///
/// The stay (docs/decisions/screens.md, "The landing stay"): a 0.25 s tick credits
/// 250 ms while the stay counts, that is from the first finished page on,
/// while no reward dialog shows and a person can see the page: at least
/// kSeenShare of it (the screen's pageSeenShare, the platform's one answer,
/// which a presentation over the screen in any style, a window over the app
/// or an application that is not active all make 0). A tick credits only an
/// interval the page could be seen at both ends of, so time covered between
/// two ticks is never credited: the first tick after a cover credits
/// nothing. A dialog stops the tick and its end starts a new one, so no tap
/// credits time. Two bonuses add to it once each, only while the stay counts
/// and the page can be seen at that moment: 1000 ms at the second new page
/// and 1000 ms for the first scroll to the end. A page whose main-frame reply
/// has a status of 400 or more is a failed page (it still shows), as is one
/// that fails to load. The landing ends once: at the stay (`didLanding`),
/// at a failed page before the first page finished (`didPageLoadError`; a
/// later failed page leaves the stay running), or when the screen closes or
/// goes away (`didBrowserClosed`). After its end the stay never counts and
/// the badge never shows again.
///
/// Trusted origins are the kit's own: the service origins in use, the ones the
/// request layer sends its credentials to (VLTServiceUrlProvider), and the
/// inquiry page's (read from the host facts at each check); an origin is
/// scheme, host (ignoring case) and port. The
/// stay timer holds the presenter weakly; the screen owns it. Main thread only.
class KestradBrowserPresenter : public KestradBrowserPresenterProtocol,
                                               public std::enable_shared_from_this<KestradBrowserPresenter> {
public:
    static constexpr double kTickInterval = 0.25;        // seconds
    static constexpr std::int64_t kTickCredit = 250;     // ms
    static constexpr std::int64_t kPageBonus = 1000;     // ms, at the second new page
    static constexpr std::int64_t kScrollBonus = 1000;   // ms, once
    /// The share of the page a person must be able to see for the stay to count.
    static constexpr double kSeenShare = 0.5;
    static constexpr const char* kOnboardingKey = "vlt_user_default_key_is_completed_onboarding";

    /// `initWithView:landingInfo:eventDelegate:` - sends `didBrowserOpened`.
    /// The inquiry page it trusts is the one `hostFacts` names.
    static std::shared_ptr<KestradBrowserPresenter> create(std::weak_ptr<KestradBrowserViewProtocol> view,
                                                           std::shared_ptr<MivoLandingInfo> landingInfo,
                                                           std::shared_ptr<KestradBrowserEventDelegate> delegate,
                                                           VLTHostFacts hostFacts);
    ~KestradBrowserPresenter() override;

    /// Whether `url` is of one of the trusted origins: the kit's service
    /// origins in use (those the request layer sends credentials to, bound by
    /// the kit's provider when it is made; none before) and the inquiry page's.
    bool isTrustedOrigin(const platform::URL& url) const;

    // KestradBrowserPresenterProtocol
    void viewDidAppear() override;
    void viewDidDisappear() override;
    /// Stops the timer, then sends `didBrowserClosed` (once).
    void viewDidClose() override;
    void screenWentAway() override;
    void webViewDidScroll(double y, double contentHeight, double visibleHeight) override;
    void navigationBackButtonDidClick() override;
    void rewardAlertDialogDidPositiveButtonClicked() override;
    void rewardAlertDialogDidNegativeButtonClicked() override;
    void rewardProgressViewDidClicked() override;
    void rewardGuideViewDidPositiveButtonClicked() override;

    // Web view delegates
    void decidePolicyForNavigationAction(
        platform::WebView& webView, const platform::NavigationAction& action,
        std::function<void(platform::NavigationActionPolicy)> decisionHandler) override;
    void decidePolicyForNavigationResponse(
        platform::WebView& webView, const platform::NavigationResponse& response,
        std::function<void(platform::NavigationResponsePolicy)> decisionHandler) override;
    void didFinishNavigation(platform::WebView& webView, const platform::Navigation& navigation) override;
    void didFailNavigation(platform::WebView& webView, const platform::Navigation& navigation,
                           const platform::Error& error) override;
    std::shared_ptr<platform::WebView> createWebView(platform::WebView& webView,
                                                     const std::shared_ptr<platform::WebViewConfiguration>& configuration,
                                                     const platform::NavigationAction& action,
                                                     const platform::WindowFeatures& features) override;

    /// `canLaunchUrl:` - the application object can open the URL.
    bool canLaunchUrl(const platform::URL& url) const;
    /// `isAllowedDomain:` - the page may open in the browser: always before
    /// the first page loaded, then a trusted URL or one on the first landing's host.
    bool isAllowedDomain(const platform::URL& url) const;
    /// `isUrlFromTrustedDomain:` - the URL, or the previous URL, is of a trusted origin.
    bool isUrlFromTrustedDomain(const platform::URL& url) const;
    /// One tick of the stay: 250 ms credited; at the minimum stay the badge
    /// completes and `didLanding` is sent.
    void timerDidPassTime();
    /// A reward to show: a landing info with a reward of 1 or more, a stay
    /// below its minimum, and a landing that has not ended.
    bool shouldPlayRewardProgress() const;
    /// Whether the stay counts now: it may count (mayCount) and a person can
    /// see the page.
    bool isStayCounting() const;
    /// Whether the stay may count, whatever a person sees: a page finished,
    /// the stay is neither reached nor ended, and no reward dialog shows. The
    /// tick runs while it may.
    bool mayCount() const;
    /// Whether a person can see at least kSeenShare of the page now.
    bool isPageSeen() const;
    bool isNeededOnboarding() const;
    bool isPageLoaded() const { return firstLandingUrl_.has_value(); }
    void doMarkOnboardingComplete();
    /// Starts the tick when the stay counts and none runs; never credits
    /// anything by itself.
    void startTimer();
    void stopTimer();
    void handlePageLoaded();

    // State, for the screen and tests.
    std::int64_t progress() const { return progress_; }
    std::int64_t pagesCount() const { return pagesCount_; }
    bool isScrollFinished() const { return isScrollFinished_; }
    bool isDialogShown() const { return isDialogShown_; }
    bool isTimerRunning() const;
    const std::optional<platform::URL>& firstLandingUrl() const { return firstLandingUrl_; }
    const std::optional<platform::URL>& previousUrl() const { return previousUrl_; }
    const std::shared_ptr<MivoLandingInfo>& landingInfo() const { return landingInfo_; }
    std::int64_t reward() const;
    std::int64_t minimumStay() const;

private:
    KestradBrowserPresenter(std::weak_ptr<KestradBrowserViewProtocol> view, std::shared_ptr<MivoLandingInfo> landingInfo,
                            std::shared_ptr<KestradBrowserEventDelegate> delegate, VLTHostFacts hostFacts);
    void setRewardWidgets(KestradBrowserViewProtocol& view);
    /// A page failed (to load, or with an HTTP error status): before the
    /// first finished page the landing ends with `didPageLoadError`.
    void pageFailed(const std::string& reason);

    std::weak_ptr<KestradBrowserViewProtocol> view_;
    std::shared_ptr<MivoLandingInfo> landingInfo_;
    std::shared_ptr<KestradBrowserEventDelegate> delegate_;
    const VLTHostFacts hostFacts_;
    std::shared_ptr<platform::KeyValueStore> userDefaults_;
    std::optional<platform::URL> firstLandingUrl_;
    std::optional<platform::URL> previousUrl_;
    std::shared_ptr<platform::Timer> timer_;
    std::int64_t progress_ = 0;
    bool isScrollFinished_ = false;
    std::int64_t pagesCount_ = 0;
    bool isDialogShown_ = false;
    bool landed_ = false;
    bool landingEnded_ = false;  // failed before its first page, or the screen went away
    bool closed_ = false;        // didBrowserClosed sent
    bool seenAtLastTick_ = false;        // the page could be seen when the running interval began
    bool failedMainFrameReply_ = false;  // the main frame's last reply had a status of 400 or more
    std::vector<std::shared_ptr<platform::NotificationObserver>> appObservers_;
};

}  // namespace velotra
