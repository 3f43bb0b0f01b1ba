#pragma once

#include <velotra/platform/Foundation/URL.h>

#include <cstdint>

namespace velotra {

/// What the browser presenter asks of its screen. Progress and durations are
/// in milliseconds. Main thread only.
class KestradBrowserViewProtocol {
public:
    virtual ~KestradBrowserViewProtocol() = default;

    /// Closes the screen (dismissed when modal, else popped).
    virtual void dismissView() = 0;
    virtual void attachRewardProgressView() = 0;
    virtual void detachRewardProgressView() = 0;
    virtual void showRewardProgressView() = 0;
    virtual void hideRewardProgressView() = 0;
    /// `rewardProgressViewUpdateProgress:duration:` - the stay so far, out of the
    /// stay that earns the reward.
    virtual void rewardProgressViewUpdateProgress(double progress, double duration) = 0;
    virtual void showRewardCompleteAnimation() = 0;
    virtual void attachRewardGuideView() = 0;
    virtual void detachRewardGuideView() = 0;
    virtual void showRewardGuideView() = 0;
    virtual void hideRewardGuideView() = 0;
    virtual void showRewardGuideAndProgressView() = 0;
    /// `showExitDialogWithReward:progress:duration:` - asks whether to leave before
    /// the stay that earns `reward` is over.
    virtual void showExitDialog(std::int64_t reward, double progress, double duration) = 0;
    /// `showExitDialogBeforePageLoadedWithReward:duration:` - the same, while the
    /// page has not loaded yet.
    virtual void showExitDialogBeforePageLoaded(std::int64_t reward, double duration) = 0;
    /// Dismisses whichever reward dialog shows.
    virtual void dismissRewardExitDialog() = 0;
    /// `showGuideDialogWithReward:progress:duration:` - explains how long to stay
    /// for `reward`, with the stay so far.
    virtual void showGuideDialog(std::int64_t reward, double progress, double duration) = 0;
    /// `showGuideDialogBeforePageLoadedWithReward:duration:` - the same, while the
    /// page has not loaded yet.
    virtual void showGuideDialogBeforePageLoaded(std::int64_t reward, double duration) = 0;
    /// `launchExternalBrowserWithUrl:` - opens the URL outside the app.
    virtual void launchExternalBrowser(const platform::URL& url) = 0;
    /// `launchSKStoreProductWithURL:` - the store sheet over the screen.
    virtual void launchSKStoreProduct(const platform::URL& url) = 0;
    /// The share (0 to 1) of the page a person can see now
    /// (platform::seenShare of the web view): the stay counts only while
    /// enough of it can be seen.
    virtual double pageSeenShare() const = 0;
};

}  // namespace velotra
