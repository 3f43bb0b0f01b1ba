/*
 * Fans browser-screen events out to registered listeners grouped by landing, a counter that rises
 * whenever landing info is set or a landing ends. Each screen is built with a LandingRelay tagged
 * with the landing current at that moment; the relay sends events only to that landing's listeners
 * and keeps openScreens_ counting its screen. When the landing moves on, or an earlier landing's
 * last screen closes, listeners of a landing with no open screen are dropped. Listener and screen
 * state is touched only on the main thread, while host facts may be bound from any thread.
 */
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>

#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/Utils/VLTBinding.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/MainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/NavigationController.h>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace velotra {

namespace {

// The listener's class, for the line that says it was dropped.
std::string listenerName(const KestradBrowserEventDelegate& listener) {
    // typeid on a reference gives the listener's dynamic type, not the base class.
    const char* mangled = typeid(listener).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    // If demangling fails (status is nonzero or the buffer is null), the mangled name is used. The
    // unique_ptr frees the demangler's malloc'd buffer.
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace

/// A screen's event delegate: the hub's events, relayed to the listeners of
/// the landing the screen was built on. It counts the screen as open from its
/// first event until it closes or goes away. A screen that goes away without
/// closing (freed while shown, never disappearing) is closed for its
/// listeners on the next main-queue turn: never from inside whatever freed it.
class KestradBrowser::LandingRelay : public KestradBrowserEventDelegate {
public:
    // The hub is held weakly, so a screen that outlives the hub relays nothing.
    LandingRelay(std::weak_ptr<KestradBrowser> hub, Landing landing) : hub_(std::move(hub)), landing_(landing) {}
    ~LandingRelay() override {
        if (!open_) return;
        // The close is posted rather than sent here, so listeners never run inside whatever freed
        // the screen. The task copies the weak hub and the landing because the relay is gone when
        // the task runs.
        platform::RunLoop::main().post([hub = hub_, landing = landing_] {
            auto h = hub.lock();
            if (!h) return;
            VLTLog("-[KestradBrowser didBrowserClosed]");
            h->broadcast(landing, [](KestradBrowserEventDelegate& l) { l.didBrowserClosed(); });
            h->screenClosed(landing);
        });
    }

    // Only the first opened event counts the screen. Later ones are broadcast again but do not
    // raise openScreens_.
    void didBrowserOpened() override {
        auto hub = hub_.lock();
        if (!hub) return;
        if (!open_) {
            open_ = true;
            hub->screenOpened(landing_);
        }
        VLTLog("-[KestradBrowser didBrowserOpened]");
        hub->broadcast(landing_, [](KestradBrowserEventDelegate& l) { l.didBrowserOpened(); });
    }
    void didBrowserClosed() override {
        auto hub = hub_.lock();
        if (!hub) return;
        VLTLog("-[KestradBrowser didBrowserClosed]");
        // The close is broadcast before screenClosed, because the drop pass there can remove this
        // landing's listeners. This broadcast is then the only close they hear, since screenClosed
        // posts no deferred close.
        hub->broadcast(landing_, [](KestradBrowserEventDelegate& l) { l.didBrowserClosed(); });
        // The screen is uncounted once per open, so a second close only broadcasts again.
        if (open_) {
            open_ = false;
            hub->screenClosed(landing_);
        }
    }
    void didPageLoaded() override {
        relay("-[KestradBrowser didPageLoaded]", [](KestradBrowserEventDelegate& l) { l.didPageLoaded(); });
    }
    void didPageLoadError() override {
        relay("-[KestradBrowser didPageLoadError]", [](KestradBrowserEventDelegate& l) { l.didPageLoadError(); });
    }
    void didUrlLoading(const std::string& url) override {
        // The url is captured by reference, which holds because relay broadcasts synchronously.
        relay("-[KestradBrowser didUrlLoadingWithUrl:] - " + url,
              [&url](KestradBrowserEventDelegate& l) { l.didUrlLoading(url); });
    }
    void didDeepLinkOpened() override {
        relay("-[KestradBrowser didDeepLinkOpened]", [](KestradBrowserEventDelegate& l) { l.didDeepLinkOpened(); });
    }
    void didLanding() override {
        relay("-[KestradBrowser didLanding]", [](KestradBrowserEventDelegate& l) { l.didLanding(); });
    }

private:
    // Every event other than open and close comes through here and leaves the open count alone.
    void relay(const std::string& line, const std::function<void(KestradBrowserEventDelegate&)>& event) {
        auto hub = hub_.lock();
        if (!hub) return;
        VLTLog(line);
        hub->broadcast(landing_, event);
    }

    std::weak_ptr<KestradBrowser> hub_;
    // Fixed when the relay is made, so a later setLandingInfo never moves an existing screen to
    // the new landing.
    const Landing landing_;
    bool open_ = false;
};

// Created on the first call and kept until exit. It is made through make_shared, which is what
// lets weak_from_this work in the relays and posted tasks.
std::shared_ptr<KestradBrowser> KestradBrowser::sharedInstance() {
    static const std::shared_ptr<KestradBrowser> instance = std::make_shared<KestradBrowser>();
    return instance;
}

namespace {
// The facts given to the browser's screens: bound from any thread, read on the
// main thread when a screen is made.
VLTBinding<VLTHostFacts>& screenHostFacts() {
    // Never deleted, so no exit-time destructor runs for it.
    static auto* facts = new VLTBinding<VLTHostFacts>();  // lives for the process
    return *facts;
}
}  // namespace

void KestradBrowser::bindHostFacts(VLTHostFacts hostFacts) {
    screenHostFacts().bind(std::move(hostFacts));
}

void KestradBrowser::setLandingInfo(std::shared_ptr<MivoLandingInfo> landingInfo) {
    platform::checkMainThread("KestradBrowser::setLandingInfo");
    std::map<const KestradBrowserEventDelegate*, Listener> dropped;
    landingInfo_ = std::move(landingInfo);
    // Listeners registered before this call stay with the earlier landing unless they register
    // again, and they survive only while that landing has an open screen.
    ++landing_;
    dropListenersWithoutScreen(dropped);
    closeDropped(std::move(dropped));
}

void KestradBrowser::endLanding() {
    platform::checkMainThread("KestradBrowser::endLanding");
    std::map<const KestradBrowserEventDelegate*, Listener> dropped;
    ++landing_;  // the same landing info, shown again only as a landing of its own
    dropListenersWithoutScreen(dropped);
    closeDropped(std::move(dropped));
}

// The dropped listeners' landings can report nothing any more: each hears
// that its browser closed, on the next main-queue turn (never from inside the
// click that dropped it), unless it registered again meanwhile (it then
// belongs to a later landing).
void KestradBrowser::closeDropped(std::map<const KestradBrowserEventDelegate*, Listener> dropped) {
    // Each dropped listener is moved into its own posted task, which then owns it; the hub no
    // longer holds it.
    for (auto& [key, listener] : dropped) {
        platform::RunLoop::main().post([hub = weak_from_this(), listener = std::move(listener)] {
            auto h = hub.lock();
            // The task holds the listener, so no other object can take its address before this
            // check. If the hub is gone, the listener still hears the close.
            if (h && h->hasBrowserEventDelegate(listener.get())) return;
            try {
                listener->didBrowserClosed();
            } catch (const std::exception& e) {
                VLTLog(std::string("browser listener threw: ") + e.what());
            } catch (...) {
                VLTLog("browser listener threw");
            }
        });
    }
}

// Keeps a listener that belongs to the current landing or to a landing with at least one open
// screen. Example with landing_ 3: a landing-2 listener with openScreens_[2] of 1 stays, and a
// landing-1 listener with no entry is dropped.
void KestradBrowser::dropListenersWithoutScreen(std::map<const KestradBrowserEventDelegate*, Listener>& dropped) {
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        const Landing landing = it->second.landing;
        const auto screens = openScreens_.find(landing);
        const bool keep = landing == landing_ || (screens != openScreens_.end() && screens->second > 0);
        if (keep) {
            ++it;
            continue;
        }
        VLTLog("-[KestradBrowser] dropped a listener (" + listenerName(*it->second.listener) +
               ") of an earlier landing without an open browser; it hears that the browser closed, then nothing more");
        dropped.emplace(it->first, std::move(it->second.listener));
        // erase returns the next entry, so the loop goes on without skipping any.
        it = listeners_.erase(it);
    }
}

// The relay captures landing_ now. A screen built before a landing change keeps reporting to its
// own landing.
std::shared_ptr<KestradBrowserEventDelegate> KestradBrowser::relayForCurrentLanding() {
    return std::make_shared<LandingRelay>(weak_from_this(), landing_);
}

void KestradBrowser::screenOpened(Landing landing) {
    platform::checkMainThread("KestradBrowser: a browser screen opened");
    // operator[] starts an unknown landing's count at 0 before the increment.
    ++openScreens_[landing];
}

void KestradBrowser::screenClosed(Landing landing) {
    platform::checkMainThread("KestradBrowser: a browser screen closed");
    std::map<const KestradBrowserEventDelegate*, Listener> dropped;  // released on return, the state settled
    auto it = openScreens_.find(landing);
    // An unknown landing returns before the drop pass.
    if (it == openScreens_.end()) return;
    // The <= 0 test also removes an entry whose count has somehow gone below 1.
    if (--it->second <= 0) openScreens_.erase(it);
    // The last screen of an earlier landing closed: its listeners can hear nothing more.
    dropListenersWithoutScreen(dropped);
}

bool KestradBrowser::hasOpenScreen() const {
    platform::checkMainThread("KestradBrowser::hasOpenScreen");
    // Only screens of the current landing count; a still-open screen from an earlier landing gives
    // false.
    auto it = openScreens_.find(landing_);
    return it != openScreens_.end() && it->second > 0;
}

std::shared_ptr<MivoLandingInfo> KestradBrowser::landingInfo() const {
    platform::checkMainThread("KestradBrowser::landingInfo");
    return landingInfo_;
}

bool KestradBrowser::open() {
    platform::checkMainThread("KestradBrowser::open");
    auto top = platform::Application::shared()->topViewController();
    if (!top) {
        VLTLog("-[KestradBrowser open] no top view controller; the browser was not presented");
        // Ending the landing moves the current listeners to a landing with no screen. They are
        // dropped and later hear that the browser closed.
        endLanding();
        return false;
    }
    auto screen = browserViewController();
    auto navigation = std::make_shared<platform::NavigationController>();
    navigation->pushViewController(screen, false);
    navigation->setModalPresentationStyle(platform::ModalPresentationStyle::FullScreen);
    top->present(navigation, true, [] {});
    // presentingViewController is read right after present: if it is unset, the presentation is
    // treated as refused.
    if (navigation->presentingViewController()) return true;
    VLTLog("-[KestradBrowser open] the top view controller refused to present the browser");
    endLanding();
    return false;
}

std::shared_ptr<KestradBrowserViewController> KestradBrowser::browserViewController() {
    auto screen =
        KestradBrowserViewController::create(landingInfo(), relayForCurrentLanding(), screenHostFacts().get());
    // Held weakly only for isPresentingBrowser; it never keeps a closed screen alive.
    latestScreen_ = screen;
    return screen;
}

bool KestradBrowser::isPresentingBrowser() const {
    platform::checkMainThread("KestradBrowser::isPresentingBrowser");
    // Walks from the latest screen up through its parents, and returns true if any of them is
    // being presented. Once the screen is freed the answer is false.
    for (std::shared_ptr<platform::ViewController> controller = latestScreen_.lock(); controller;
         controller = controller->parent()) {
        if (controller->isBeingPresented()) return true;
    }
    return false;
}

void KestradBrowser::addBrowserEventDelegate(Listener listener) {
    platform::checkMainThread("KestradBrowser::addBrowserEventDelegate");
    // A null listener is ignored.
    if (!listener) return;
    // Entries are keyed by raw address, so removal and lookup need only a pointer.
    auto [it, added] = listeners_.try_emplace(listener.get());
    // The same object again keeps its entry (it is held, so no other object
    // can have its address) and moves to the current landing; a new entry
    // gets a new serial.
    if (added) it->second = Entry{std::move(listener), ++nextSerial_, landing_};
    it->second.landing = landing_;
}

void KestradBrowser::removeBrowserEventDelegate(const KestradBrowserEventDelegate* listener) {
    platform::checkMainThread("KestradBrowser::removeBrowserEventDelegate");
    Listener removed;  // released on return, the entry gone
    auto it = listeners_.find(listener);
    if (it == listeners_.end()) return;
    removed = std::move(it->second.listener);
    listeners_.erase(it);
}

bool KestradBrowser::hasBrowserEventDelegate(const KestradBrowserEventDelegate* listener) const {
    platform::checkMainThread("KestradBrowser::hasBrowserEventDelegate");
    // Matches by address only.
    return listeners_.count(listener) != 0;
}

std::size_t KestradBrowser::browserEventDelegateCount() const {
    platform::checkMainThread("KestradBrowser::browserEventDelegateCount");
    return listeners_.size();
}

void KestradBrowser::broadcastEvents(const std::function<void(KestradBrowserEventDelegate&)>& event) {
    // nullopt means every listener of every landing hears the event.
    broadcast(std::nullopt, event);
}

void KestradBrowser::broadcast(std::optional<Landing> landing,
                               const std::function<void(KestradBrowserEventDelegate&)>& event) {
    platform::checkMainThread("KestradBrowser: a browser event");
    if (!event) return;
    // Keys and serials are copied first, so the calls below can change listeners_ without breaking
    // the loop.
    std::vector<std::pair<const KestradBrowserEventDelegate*, std::uint64_t>> snapshot;
    snapshot.reserve(listeners_.size());
    for (const auto& [key, entry] : listeners_) {
        if (!landing || entry.landing == *landing) snapshot.emplace_back(key, entry.serial);
    }
    for (const auto& [key, serial] : snapshot) {
        // A listener's call may add or remove listeners: each turn looks again.
        auto it = listeners_.find(key);
        // Skips a listener removed during the broadcast. It also skips an object added at the same
        // address, which has a new serial and so does not hear this event.
        if (it == listeners_.end() || it->second.serial != serial) continue;
        // A listener that registered again during the broadcast has moved to the current landing
        // and is skipped.
        if (landing && it->second.landing != *landing) continue;
        Listener listener = it->second.listener;  // alive until its call returns
        // A throwing listener is logged, and the remaining listeners still hear the event.
        try {
            event(*listener);
        } catch (const std::exception& e) {
            VLTLog(std::string("browser listener threw: ") + e.what());
        } catch (...) {
            VLTLog("browser listener threw");
        }
    }
}

// The hub's own events go to all listeners whatever their landing, and never change the
// open-screen counts.
void KestradBrowser::didBrowserOpened() {
    VLTLog("-[KestradBrowser didBrowserOpened]");
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didBrowserOpened(); });
}

void KestradBrowser::didBrowserClosed() {
    VLTLog("-[KestradBrowser didBrowserClosed]");
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didBrowserClosed(); });
}

void KestradBrowser::didPageLoaded() {
    VLTLog("-[KestradBrowser didPageLoaded]");
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didPageLoaded(); });
}

void KestradBrowser::didPageLoadError() {
    VLTLog("-[KestradBrowser didPageLoadError]");
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didPageLoadError(); });
}

void KestradBrowser::didUrlLoading(const std::string& url) {
    VLTLog("-[KestradBrowser didUrlLoadingWithUrl:] - " + url);
    // The url is captured by reference, which holds because broadcast finishes before this call
    // returns.
    broadcastEvents([&url](KestradBrowserEventDelegate& l) { l.didUrlLoading(url); });
}

void KestradBrowser::didDeepLinkOpened() {
    VLTLog("-[KestradBrowser didDeepLinkOpened]");
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didDeepLinkOpened(); });
}

void KestradBrowser::didLanding() {
    VLTLog("-[KestradBrowser didLanding]");
    // Like the other hub events, this goes to every landing's listeners.
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didLanding(); });
}

}  // namespace velotra
