#include "core/Lib/KestradBrowser/KestradBrowser.h"

#include "core/Utils/VLTLog.h"
#include "platform/Foundation/TestHooks.h"

#include <exception>
#include <vector>

namespace velotra {

std::shared_ptr<KestradBrowser> KestradBrowser::sharedInstance() {
    static const std::shared_ptr<KestradBrowser> instance = [] {
        auto hub = std::make_shared<KestradBrowser>();
        std::weak_ptr<KestradBrowser> weak = hub;
        platform::registerTestReset([weak] {
            if (auto h = weak.lock()) h->resetForTests();
        });
        return hub;
    }();
    return instance;
}

void KestradBrowser::resetForTests() {
    std::map<const KestradBrowserEventDelegate*, Entry> dropped;
    std::shared_ptr<MivoLandingInfo> info;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(listeners_);
        info.swap(landingInfo_);
    }
    // Released outside the lock: a listener's destructor may call the hub.
}

void KestradBrowser::setLandingInfo(std::shared_ptr<MivoLandingInfo> landingInfo) {
    std::map<const KestradBrowserEventDelegate*, Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        landingInfo_ = std::move(landingInfo);
        dropped.swap(listeners_);
    }
}

std::shared_ptr<MivoLandingInfo> KestradBrowser::landingInfo() const {
    std::lock_guard lock(mutex_);
    return landingInfo_;
}

bool KestradBrowser::open() {
    VLTLog("-[KestradBrowser open] no browser screen in this build; nothing was presented");
    return false;
}

std::shared_ptr<platform::ViewController> KestradBrowser::browserViewController() {
    VLTLog("-[KestradBrowser browserViewController] no browser screen in this build; none was made");
    return nullptr;
}

void KestradBrowser::addBrowserEventDelegate(Listener listener) {
    if (!listener) return;
    std::lock_guard lock(mutex_);
    auto [it, added] = listeners_.try_emplace(listener.get());
    // The same object again keeps its entry (it is held, so no other object
    // can have its address); a new entry gets a new serial.
    if (added) it->second = Entry{std::move(listener), ++nextSerial_};
}

void KestradBrowser::removeBrowserEventDelegate(const KestradBrowserEventDelegate* listener) {
    Listener removed;  // released after the lock
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(listener);
    if (it == listeners_.end()) return;
    removed = std::move(it->second.listener);
    listeners_.erase(it);
}

bool KestradBrowser::hasBrowserEventDelegate(const KestradBrowserEventDelegate* listener) const {
    std::lock_guard lock(mutex_);
    return listeners_.count(listener) != 0;
}

std::size_t KestradBrowser::browserEventDelegateCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

void KestradBrowser::broadcastEvents(const std::function<void(KestradBrowserEventDelegate&)>& event) {
    if (!event) return;
    std::vector<std::pair<const KestradBrowserEventDelegate*, std::uint64_t>> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot.reserve(listeners_.size());
        for (const auto& [key, entry] : listeners_) snapshot.emplace_back(key, entry.serial);
    }
    for (const auto& [key, serial] : snapshot) {
        Listener listener;
        {
            std::lock_guard lock(mutex_);
            auto it = listeners_.find(key);
            if (it == listeners_.end() || it->second.serial != serial) continue;
            listener = it->second.listener;  // alive until its call returns
        }
        try {
            event(*listener);
        } catch (const std::exception& e) {
            VLTLogAlways(std::string("browser listener threw: ") + e.what());
        } catch (...) {
            VLTLogAlways("browser listener threw");
        }
    }
}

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
    broadcastEvents([&url](KestradBrowserEventDelegate& l) { l.didUrlLoading(url); });
}

void KestradBrowser::didDeepLinkOpened() {
    VLTLog("-[KestradBrowser didDeepLinkOpened]");
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didDeepLinkOpened(); });
}

void KestradBrowser::didLanding() {
    VLTLog("-[KestradBrowser didLanding]");
    broadcastEvents([](KestradBrowserEventDelegate& l) { l.didLanding(); });
}

}  // namespace velotra
