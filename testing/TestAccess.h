#pragma once

// Test-API classes: what only tests may do to the kit's and the platform's
// objects (put a shared instance back to a fresh state, make the system refuse
// threads, cap time-outs). Each product class names its class here as a
// friend; nothing of it is in the shipped headers or libraries. resetProcess()
// (TestEnvironment.h) runs the resets in one explicit order.

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Services/Reachability.h>
#include <velotra/platform/UI/Application.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velotra::platform {
class AdvertisingIdentifiers;
class BackgroundQueue;
class Bundles;
class Clock;
class Device;
class ImageLoader;
class MediaEngine;
class NotificationCenter;
class RunLoop;
class Telephony;
class TextMeasurer;
class TrackingAuthorization;
class VastAdEngine;
class WebEngine;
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
class VLTInterstitialScreenFactory;
struct VLTNativeAdFullscreenHooks;
}  // namespace velotra

namespace velotra::testing {

/// The main run loop: drops every queued task and timer and leaves tracking mode.
class RunLoopTestAccess {
public:
    static void reset(platform::RunLoop& loop);
    /// The timer descriptor in the loop's wake-up set; -1 before a host asked
    /// for the wake-up descriptor.
    static int wakeUpTimerDescriptor(platform::RunLoop& loop);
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
    /// How many endBackgroundTask calls named no running task.
    static std::size_t invalidBackgroundTaskEndCount(const platform::Application& application);
};

/// The store sheet: every later load fails with `error`; nil goes back to
/// the sheet's own answer. Process-wide (in the reset list).
class StoreProductViewControllerTestAccess {
public:
    static void setLoadFailure(std::optional<platform::Error> error);
};

/// The network-reachability service answers what the test says instead of
/// reading the system; each change moves the facts' generation and is
/// reported to the scheduled handles, as a system change would be.
class ReachabilityTestAccess {
public:
    /// Answers `flags` from now on (nil: the flags cannot be read).
    static void setFlags(platform::Reachability& reachability, std::optional<platform::ReachabilityFlags> flags);
    /// Goes back to reading the system.
    static void useSystemFlags(platform::Reachability& reachability);
    /// With false, no handle is given (as when the system refuses one).
    static void setHandlesAvailable(platform::Reachability& reachability, bool available);
};

/// A background queue that cannot start threads while `refused` is on, as
/// when the system refuses them.
class BackgroundQueueTestAccess {
public:
    static void refuseThreads(platform::BackgroundQueue& queue, bool refused);
};

/// The image loader every view uses: `loader` from now on; null puts the
/// Linux default back (in the reset list).
class ImageLoaderTestAccess {
public:
    static void setShared(std::shared_ptr<platform::ImageLoader> loader);
};

/// New media players take their engine from `factory` from now on; an empty
/// one puts the Linux default back (in the reset list).
class MediaEngineTestAccess {
public:
    using Factory = std::function<std::shared_ptr<platform::MediaEngine>()>;
    static void setDefaultFactory(Factory factory);
};

/// New web views take their engine from `factory` from now on (the test
/// engine, testing/TestWebEngine.h); an empty one puts the Linux default back
/// (in the reset list).
class WebEngineTestAccess {
public:
    using Factory = std::function<std::shared_ptr<platform::WebEngine>()>;
    static void setDefaultFactory(Factory factory);
};

/// New VAST ads managers take their engine from `factory` from now on; an
/// empty one puts the clock engine back (in the reset list).
class VastAdEngineTestAccess {
public:
    using Factory = std::function<std::shared_ptr<platform::VastAdEngine>()>;
    static void setDefaultFactory(Factory factory);
};

/// Labels and buttons measure with `measurer` from now on; null puts the
/// default back (in the reset list).
class TextMeasurerTestAccess {
public:
    static void setShared(std::shared_ptr<platform::TextMeasurer> measurer);
};

/// The platform services answer a test's facility (a fake device, a manual
/// clock, ...) from now on; null puts the Linux default back (all of them
/// are in the reset list).
class ServicesTestAccess {
public:
    /// The main run loop reads `clock` from now on (null: the system clock).
    static void setClock(std::shared_ptr<platform::Clock> clock);
    static void setDevice(std::shared_ptr<platform::Device> device);
    static void setTelephony(std::shared_ptr<platform::Telephony> telephony);
    static void setReachability(std::shared_ptr<platform::Reachability> reachability);
    static void setBundles(std::shared_ptr<platform::Bundles> bundles);
    static void setAdvertisingIdentifiers(std::shared_ptr<platform::AdvertisingIdentifiers> identifiers);
    static void setTrackingAuthorization(std::shared_ptr<platform::TrackingAuthorization> authorization);
};

/// Every registration with `center` is dropped, as its destructor does.
class NotificationCenterTestAccess {
public:
    static void removeAll(platform::NotificationCenter& center);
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

/// The makers a native ad view's fullscreen request uses: `hooks` from now on;
/// restoreBuiltIn() puts the native library's own screen and transition back
/// (in the reset list).
class VLTNativeAdFullscreenHooksTestAccess {
public:
    static void install(VLTNativeAdFullscreenHooks hooks);
    static void restoreBuiltIn();
};

/// The interstitial handlers' screens come from `factory` from now on; null
/// puts the library's own screens back (in the reset list).
class VLTInterstitialScreenFactoryTestAccess {
public:
    static void setShared(std::shared_ptr<VLTInterstitialScreenFactory> factory);
};

/// The layouts registered by name: every registration goes (a test's own
/// layouts too); the kit's layouts register again on first use (in the reset list).
class VLTNibRegistryTestAccess {
public:
    static void reset();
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
    /// How long a bulk transfer may receive nothing before it gives its place
    /// back (until the next reset: kBulkStallTimeout).
    static void setBulkStallTimeout(std::chrono::milliseconds after);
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
