/*
 * Gives tests reach into the private state of the run loop, application, reachability service,
 * background queue, facade, browser hub, impression tracker and native views, and forwards the
 * remaining calls to the products' own static setters. Several resets move the old contents into
 * locals first and let them be destroyed when the function returns, after any lock it took is
 * released. Then a destructor that calls back into the object finds the state already settled.
 */
#include <velotra/testing/TestAccess.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Launcher/VLTDefaultLauncher.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Velotra.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/native/Article/VLTArticleView.h>
#include <velotra/native/Ad/VLTNativeAdFullscreenHooks.h>
#include <velotra/native/Fullscreen/VLTFullscreenVideoHooks.h>
#include <velotra/native/UI/VLTNibRegistry.h>
#include <velotra/interstitial/ViewController/VLTInterstitialScreenFactory.h>
#include <velotra/platform/Media/MediaEngine.h>
#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/FactsGeneration.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/UI/StoreProductViewController.h>
#include <velotra/platform/UI/TextMeasurer.h>
#include <velotra/platform/Web/WebEngine.h>

#include <utility>

#include <sys/timerfd.h>

namespace velotra::testing {

void RunLoopTestAccess::reset(platform::RunLoop& loop) {
    // These locals receive the queue and the timer list by swap, which empties the loop's
    // containers in one step under the lock.
    std::deque<platform::RunLoop::Task> dropped;
    std::vector<std::shared_ptr<platform::Timer>> droppedTimers;
    {
        std::lock_guard lock(loop.mutex_);
        dropped.swap(loop.queue_);
        droppedTimers.swap(loop.timers_);
        // A pending stop and tracking mode left by the previous test are cleared, so neither
        // carries over into the next one.
        loop.tracking_ = false;
        loop.stopRequested_ = false;
        // Descriptors stay watched by their owners (the transport drops its own when reset).
        loop.ready_.clear();
        // The real-time deadline, its task and the awake flag are cleared as well, so nothing from
        // the earlier test stays scheduled.
        loop.realTimeDeadline_.reset();
        loop.realTimeTask_ = nullptr;
        loop.awake_ = false;
        // The host's timer is disarmed: armed for an earlier test's work, it
        // would wake this test's host once for nothing (as a timer that no
        // longer matters may, by design).
        if (loop.wakeUpTimer_ >= 0 && loop.timerArmedAt_) {
            // A zeroed itimerspec disarms a timerfd; timerArmedAt_ is then cleared, so the loop no
            // longer records an armed time.
            const itimerspec disarmed{};
            ::timerfd_settime(loop.wakeUpTimer_, 0, &disarmed, nullptr);
            loop.timerArmedAt_.reset();
        }
        // With the queue and timers now empty, the wake-up timer is brought in line with that
        // state while mutex_ is still held.
        loop.syncWakeUpTimerLocked();
    }
    // Invalidation runs after the lock is released, so no timer's invalidate is called while
    // mutex_ is held.
    for (auto& t : droppedTimers) t->invalidate();
    // Tasks and timers are destroyed here, outside the lock.
}

int RunLoopTestAccess::wakeUpTimerDescriptor(platform::RunLoop& loop) {
    std::lock_guard lock(loop.mutex_);
    return loop.wakeUpTimer_;
}

void ApplicationTestAccess::enterBackground(platform::Application& app) {
    using platform::ApplicationState;
    // From Active, will-resign-active is posted and then did-enter-background; from Inactive, only
    // did-enter-background; from Background, nothing.
    if (app.state_ == ApplicationState::Background) return;
    if (app.state_ == ApplicationState::Active) {
        app.state_ = ApplicationState::Inactive;
        app.post(platform::application_notification::kWillResignActive);
    }
    // Each state is set before its notification is posted, so an observer that reads the state
    // sees the one being announced.
    app.state_ = ApplicationState::Background;
    app.post(platform::application_notification::kDidEnterBackground);
}

void ApplicationTestAccess::enterForeground(platform::Application& app) {
    using platform::ApplicationState;
    if (app.state_ == ApplicationState::Active) return;
    // From Background, will-enter-foreground is posted and then did-become-active; from Inactive,
    // only did-become-active.
    if (app.state_ == ApplicationState::Background) {
        app.state_ = ApplicationState::Inactive;
        app.post(platform::application_notification::kWillEnterForeground);
    }
    app.state_ = ApplicationState::Active;
    app.post(platform::application_notification::kDidBecomeActive);
}

void ApplicationTestAccess::resignActive(platform::Application& app) {
    // Only an active application resigns; in any other state the call posts nothing.
    if (app.state_ != platform::ApplicationState::Active) return;
    app.state_ = platform::ApplicationState::Inactive;
    app.post(platform::application_notification::kWillResignActive);
}

void ApplicationTestAccess::becomeActive(platform::Application& app) {
    // Only from Inactive; a backgrounded application has to come back through enterForeground.
    if (app.state_ != platform::ApplicationState::Inactive) return;
    app.state_ = platform::ApplicationState::Active;
    app.post(platform::application_notification::kDidBecomeActive);
}

void ApplicationTestAccess::expireBackgroundTasks(platform::Application& app) {
    // The handlers are copied out first and run afterwards, so a handler that ends its task, and
    // so changes tasks_, does not disturb the walk; tasks with an empty handler are skipped.
    std::vector<std::function<void()>> handlers;
    for (const auto& [id, handler] : app.tasks_)
        if (handler) handlers.push_back(handler);
    for (const auto& handler : handlers) handler();
}

void ApplicationTestAccess::setDeviceOrientation(platform::Application& app, platform::DeviceOrientation orientation) {
    // The notification is posted even when the orientation does not change.
    app.orientation_ = orientation;
    app.post(platform::application_notification::kDeviceOrientationDidChange);
}

std::size_t ApplicationTestAccess::invalidBackgroundTaskEndCount(const platform::Application& app) {
    return app.invalidEnds_;
}

void StoreProductViewControllerTestAccess::setLoadFailure(std::optional<platform::Error> error) {
    // forcedLoadFailure() is a writable process-wide slot; nullopt clears it, and loads then
    // answer as the sheet itself does.
    platform::StoreProductViewController::forcedLoadFailure() = std::move(error);
}

void ReachabilityTestAccess::setFlags(platform::Reachability& reachability,
                                      std::optional<platform::ReachabilityFlags> flags) {
    {
        std::lock_guard lock(reachability.mutex_);
        // overridden_ stays true even with a nullopt override, which stands for flags that cannot
        // be read; this is what keeps it apart from useSystemFlags.
        reachability.overridden_ = true;
        reachability.override_ = flags;
        // The facts' generation moves while mutex_ is held, together with the new override.
        platform::facts::changed();
    }
    // checkForChanges runs after the lock is released, so whatever it reports to is reached
    // without mutex_ held.
    reachability.checkForChanges();
}

void ReachabilityTestAccess::useSystemFlags(platform::Reachability& reachability) {
    {
        std::lock_guard lock(reachability.mutex_);
        reachability.overridden_ = false;
        reachability.override_.reset();
        platform::facts::changed();
    }
    reachability.checkForChanges();
}

void ReachabilityTestAccess::setHandlesAvailable(platform::Reachability& reachability, bool available) {
    std::lock_guard lock(reachability.mutex_);
    reachability.handlesAvailable_ = available;
    // Unlike the two flag setters, this does not call checkForChanges; only the generation moves.
    platform::facts::changed();
}

void VLTNativeAdFullscreenHooksTestAccess::install(VLTNativeAdFullscreenHooks hooks) {
    VLTNativeAdFullscreenHooks::current() = std::move(hooks);
}

void VLTNativeAdFullscreenHooksTestAccess::restoreBuiltIn() {
    // builtInFullscreenVideoHooks() supplies the native library's own hooks, which are put back
    // into the current slot.
    VLTNativeAdFullscreenHooks::current() = builtInFullscreenVideoHooks();
}

void VLTInterstitialScreenFactoryTestAccess::setShared(std::shared_ptr<VLTInterstitialScreenFactory> factory) {
    VLTInterstitialScreenFactory::installed() = std::move(factory);
}

void VLTNibRegistryTestAccess::reset() {
    VLTNibRegistry::forgetLayouts();
}

void BackgroundQueueTestAccess::refuseThreads(platform::BackgroundQueue& queue, bool refused) {
    std::lock_guard lock(queue.mutex_);
    queue.threadsRefused_ = refused;
}

// This and the setters below only forward to the products' static setters; what a null pointer or
// an empty factory does is decided there.
void ImageLoaderTestAccess::setShared(std::shared_ptr<platform::ImageLoader> loader) {
    platform::ImageLoader::setShared(std::move(loader));
}

void MediaEngineTestAccess::setDefaultFactory(Factory factory) {
    platform::MediaEngine::setDefaultFactory(std::move(factory));
}

void WebEngineTestAccess::setDefaultFactory(Factory factory) {
    platform::WebEngine::setDefaultFactory(std::move(factory));
}

void VastAdEngineTestAccess::setDefaultFactory(Factory factory) {
    platform::VastAdEngine::setDefaultFactory(std::move(factory));
}

void TextMeasurerTestAccess::setShared(std::shared_ptr<platform::TextMeasurer> measurer) {
    platform::TextMeasurer::setShared(std::move(measurer));
}

void ServicesTestAccess::setClock(std::shared_ptr<platform::Clock> clock) {
    platform::Services::setClock(std::move(clock));
}

void ServicesTestAccess::setDevice(std::shared_ptr<platform::Device> device) {
    platform::Services::setDevice(std::move(device));
}

void ServicesTestAccess::setTelephony(std::shared_ptr<platform::Telephony> telephony) {
    platform::Services::setTelephony(std::move(telephony));
}

void ServicesTestAccess::setReachability(std::shared_ptr<platform::Reachability> reachability) {
    platform::Services::setReachability(std::move(reachability));
}

void ServicesTestAccess::setBundles(std::shared_ptr<platform::Bundles> bundles) {
    platform::Services::setBundles(std::move(bundles));
}

void ServicesTestAccess::setAdvertisingIdentifiers(std::shared_ptr<platform::AdvertisingIdentifiers> identifiers) {
    platform::Services::setAdvertisingIdentifiers(std::move(identifiers));
}

void ServicesTestAccess::setTrackingAuthorization(std::shared_ptr<platform::TrackingAuthorization> authorization) {
    platform::Services::setTrackingAuthorization(std::move(authorization));
}

void NotificationCenterTestAccess::removeAll(platform::NotificationCenter& center) {
    center.removeAll();
}

void KeyValueStoreTestAccess::forgetSharedStores() {
    platform::KeyValueStore::forgetSharedStores();
}

void VelotraTestAccess::reset() {
    auto facade = Velotra::sharedInstance();
    // The fresh preference and launcher are made before the lock is taken, so they are constructed
    // without mutex_ held.
    auto preference = std::make_shared<VLTUserPreference>(VLTAutoPlayTypeDefault);
    std::shared_ptr<VLTLauncher> launcher = std::make_shared<VLTDefaultLauncher>();
    std::shared_ptr<VLTConfig> oldConfig;
    {
        std::lock_guard lock(facade->mutex_);
        // The configuration is taken out rather than reset in place, so the old one lives on in
        // oldConfig until after the lock is released.
        oldConfig = std::exchange(facade->config_, nullptr);
        preference.swap(facade->userPreference_);
        launcher.swap(facade->launcher_);
        VLTSetLoggingEnabled(false);
    }
    // The former objects are released here, outside the lock.
}

void VelotraInternalTestAccess::dropProvider() {
    // sharedIfMade leaves an internal object that was never made unmade, so dropping the provider
    // never creates one.
    auto internal = VelotraInternal::sharedIfMade();
    if (!internal) return;
    // old is declared before the lock_guard, so the lock is released first and the provider is
    // destroyed after it.
    std::shared_ptr<VLTProvider> old;
    std::lock_guard lock(internal->mutex_);
    old = std::exchange(internal->provider_, nullptr);
}

void KestradBrowserTestAccess::reset() {
    auto hub = KestradBrowser::sharedInstance();
    // The hub's listener map and landing info are swapped into these locals, which empties the hub
    // at once.
    std::map<const KestradBrowserEventDelegate*, KestradBrowser::Entry> dropped;
    std::shared_ptr<MivoLandingInfo> info;
    dropped.swap(hub->listeners_);
    info.swap(hub->landingInfo_);
    hub->openScreens_.clear();
    // landing_ is stepped on rather than cleared, so its value after the reset differs from any
    // value read before it.
    ++hub->landing_;
    // Released once the state is settled: a listener's destructor may call the hub.
}

void VLTNativeAdViewTestAccess::setPresenterMaker(VLTNativeAdView& view, PresenterMaker maker) {
    view.presenterMaker_ = std::move(maker);
}

std::shared_ptr<VLTNativeAdPresenter> VLTNativeAdViewTestAccess::presenter(const VLTNativeAdView& view) {
    return view.presenter_;
}

void VLTArticleViewTestAccess::setPresenterMaker(VLTArticleView& view, PresenterMaker maker) {
    view.presenterMaker_ = std::move(maker);
}

void MivoImpressionTrackerTestAccess::reset() {
    auto& tracker = MivoImpressionTracker::sharedInstance();
    // stop() runs first, before the order and the entries it works on are cleared.
    tracker.stop();
    tracker.order_.clear();
    tracker.entries_.clear();
    tracker.backgroundObserver_.reset();
    tracker.foregroundObserver_.reset();
    // configure puts back the default minimum duration and minimum area ratio, the thresholds a
    // test may have changed.
    tracker.configure(MivoImpressionTracker::kDefaultMinimumDuration, MivoImpressionTracker::kDefaultMinimumAreaRatio);
}

void MivoResourceTestAccess::forgetTables() {
    MivoResource::forgetTables();
}

void HttpTransportTestAccess::reset() {
    // sharedIfMade keeps a reset from creating a transport that no test used.
    if (auto* transport = platform::HttpTransport::sharedIfMade()) transport->abandonTransfers();
}

void HttpTransportTestAccess::setLoopWaitWarning(std::chrono::milliseconds after) {
    platform::HttpTransport::setLoopWaitWarning(after);
}

std::pair<std::size_t, std::size_t> HttpTransportTestAccess::inFlightAndWaiting() {
    return platform::HttpTransport::shared().transfersInFlightAndWaiting();
}

void HttpTransportTestAccess::setBulkStallTimeout(std::chrono::milliseconds after) {
    platform::HttpTransport::shared().setBulkStallTimeout(after);
}

void VLTHttpClientTestAccess::reset() {
    // The client's cap is lifted first; the transport reset then runs whether or not a client was
    // ever made.
    if (auto* client = VLTHttpClient::sharedIfMade()) client->liftTimeoutCap();
    HttpTransportTestAccess::reset();
}

void VLTHttpClientTestAccess::capTimeouts(double seconds) {
    VLTHttpClient::shared().capTimeouts(seconds);
}

}  // namespace velotra::testing
