#pragma once

// Test-API classes: what only tests may do to the kit's and the platform's
// objects (put a shared instance back to a fresh state, make the system refuse
// threads, cap time-outs). Each product class names its class here as a
// friend; nothing of it is in the shipped headers or libraries. resetProcess()
// (TestEnvironment.h) runs the resets in one explicit order.

#include <velotra/platform/UI/Application.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace velotra::platform {
class BackgroundQueue;
class RunLoop;
}  // namespace velotra::platform

namespace velotra {
class VLTAd;
class VLTNativeAdPresenter;
class VLTNativeAdView;
class VLTArticle;
class VLTArticlePresenter;
class VLTArticleView;
class VLTArticleViewProtocol;
class VLTNativeAdViewProtocol;
}  // namespace velotra

namespace velotra::testing {

/// The main run loop: drops every queued task and timer and leaves tracking mode.
class RunLoopTestAccess {
public:
    static void reset(platform::RunLoop& loop);
};

/// What the system does to the application: it walks the state transitions
/// and posts the notifications in the phone's order (each walk does nothing
/// when the application is already there), ends background time and turns
/// the device.
class ApplicationTestAccess {
public:
    /// active -> inactive (will resign active) -> background (did enter background).
    static void enterBackground(platform::Application& application);
    /// background -> inactive (will enter foreground) -> active (did become active).
    static void enterForeground(platform::Application& application);
    /// active -> inactive (will resign active), as for an alert over the app.
    static void resignActive(platform::Application& application);
    /// inactive -> active (did become active).
    static void becomeActive(platform::Application& application);
    /// The system's time is up: every running background task's expiration
    /// handler runs (the task stays until its owner ends it).
    static void expireBackgroundTasks(platform::Application& application);
    /// Sets the orientation and posts the did-change notification.
    static void setDeviceOrientation(platform::Application& application, platform::DeviceOrientation orientation);
};

/// A background queue that cannot start threads while `refused` is on, as
/// when the system refuses them.
class BackgroundQueueTestAccess {
public:
    static void refuseThreads(platform::BackgroundQueue& queue, bool refused);
};

/// The shared stores (standard and suites) are let go; their files stay.
class KeyValueStoreTestAccess {
public:
    static void forgetSharedStores();
};

/// The facade: no configuration, the default preference and launcher, logging off.
class VelotraTestAccess {
public:
    static void reset();
};

/// The kit's internal object drops its provider (when it was made); the next
/// read makes one that reads the current test's environment.
class VelotraInternalTestAccess {
public:
    static void dropProvider();
};

/// The in-app browser's hub: no listeners, no landing, no open screen.
class KestradBrowserTestAccess {
public:
    static void reset();
};

/// The impression tracker: nothing tracked, no timer, default thresholds.
class MivoImpressionTrackerTestAccess {
public:
    static void reset();
};

/// A native ad view's presenters: made by `maker` from the next setAd on
/// (a presenter on a fake interactor) instead of by the native provider.
class VLTNativeAdViewTestAccess {
public:
    using PresenterMaker = std::function<std::shared_ptr<VLTNativeAdPresenter>(
        const std::shared_ptr<VLTAd>&, const std::shared_ptr<VLTNativeAdViewProtocol>&)>;
    static void setPresenterMaker(VLTNativeAdView& view, PresenterMaker maker);
    static std::shared_ptr<VLTNativeAdPresenter> presenter(const VLTNativeAdView& view);
};

/// An article view's presenters: made by `maker` from the next setArticle on
/// (a presenter on a fake interactor) instead of by the native provider.
class VLTArticleViewTestAccess {
public:
    using PresenterMaker = std::function<std::shared_ptr<VLTArticlePresenter>(
        const std::shared_ptr<VLTArticle>&, const std::shared_ptr<VLTArticleViewProtocol>&)>;
    static void setPresenterMaker(VLTArticleView& view, PresenterMaker maker);
};

/// The resource lookups read their string tables again.
class MivoResourceTestAccess {
public:
    static void forgetTables();
};

/// The platform's shared HTTP transport (when it was made).
class HttpTransportTestAccess {
public:
    /// Drops every transfer in flight without a completion (also those whose
    /// completion is already queued) and closes every kept connection.
    static void reset();
    /// How long a transfer waits for a loop that does not run before the line
    /// is written; the line may be written again (the default: kLoopWaitWarning).
    static void setLoopWaitWarning(std::chrono::milliseconds after);
    /// The shared transport's transfers in flight and waiting for a place.
    static std::pair<std::size_t, std::size_t> inFlightAndWaiting();
};

/// The shared HTTP client (when it was made).
class VLTHttpClientTestAccess {
public:
    /// Drops every call in flight without an outcome (the transport's reset),
    /// closes every kept connection and lifts the time-out cap.
    static void reset();
    /// Caps the time-out of every call started afterwards (tests that need a
    /// time-out the kit fixes, such as the login's 5 s, without waiting for it).
    static void capTimeouts(double seconds);
};

}  // namespace velotra::testing
