#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/KestradBrowser/KestradBrowserEventDelegate.h>
#include <velotra/core/Lib/KestradBrowser/MivoLandingInfo.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/platform/UI/ViewController.h>


#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velotra::testing {
class KestradBrowserTestAccess;
}

namespace velotra {

class KestradBrowserViewController;

/// The one in-app ad browser of the process: it holds the landing that the
/// next browser screen shows, opens that screen, and relays the browser's
/// events to its listeners.
///
/// Listeners are held strongly and keyed by object identity: adding the same
/// object twice keeps one entry, two distinct objects never share one. They
/// belong to the landing that was current when they registered, and a screen
/// to the landing it was built on: a screen's events reach the listeners of
/// its own landing only. Setting a new landing info, or ending the current
/// landing (endLanding: it will be shown nowhere), drops the listeners of
/// every landing that has no open screen, so a listener of an earlier click
/// never hears a later one, while a browser that is still open keeps its
/// launcher and reward manager until it closes. A dropped listener's landing
/// can report nothing any more: it hears didBrowserClosed on the next
/// main-queue turn (unless it registered again meanwhile), so a reward
/// manager reports its outcome and lets go of what it holds; each dropped
/// listener is named in a log line (through the logging gate). A screen
/// freed while open, without ever disappearing, counts as closed: its
/// landing's listeners hear didBrowserClosed on the next main-queue turn.
/// The seven event operations called on the hub itself reach every listener.
///
/// Main thread only (checked in debug builds, see platform/RunLoop/MainThread.h);
/// it holds no lock.
class VELOTRA_EXPORT KestradBrowser : public KestradBrowserEventDelegate,
                                      public std::enable_shared_from_this<KestradBrowser> {
public:
    using Listener = std::shared_ptr<KestradBrowserEventDelegate>;

    /// `sharedInstance`: the shared hub, created on first use; it lives for the process.
    static std::shared_ptr<KestradBrowser> sharedInstance();

    /// Binds the host facts that every browser screen made from now on is
    /// given (the kit's composition root binds them once the facade or its
    /// internal instance is made; until then a screen knows none, so it
    /// trusts no inquiry page). Any thread.
    static void bindHostFacts(VLTHostFacts hostFacts);

    KestradBrowser() = default;
    KestradBrowser(const KestradBrowser&) = delete;
    KestradBrowser& operator=(const KestradBrowser&) = delete;

    /// `setLandingInfo:` - replaces the current landing info (screens already
    /// built keep theirs) and drops the listeners registered before this call.
    void setLandingInfo(std::shared_ptr<MivoLandingInfo> landingInfo);
    /// The current landing info; null until first set.
    std::shared_ptr<MivoLandingInfo> landingInfo() const;

    /// `open` - presents a new browser screen on the current landing info, as
    /// the root of a full-screen navigation controller, animated, on the
    /// application's top view controller. Answers whether it presented: false
    /// (with a log line) when there is no top view controller or it refused;
    /// the landing then ends (endLanding).
    bool open();

    /// The current landing will be shown in no new screen (its click left the
    /// app, or no screen could be presented): its listeners are dropped and
    /// hear didBrowserClosed on the next main-queue turn, unless a screen of
    /// it is open (they then stay until it closes). The landing info stays: a
    /// later open shows it again, as a landing of its own.
    void endLanding();

    /// `browserViewController` - a new browser screen on the current landing
    /// info and the bound host facts, neither presented nor wrapped.
    std::shared_ptr<KestradBrowserViewController> browserViewController();

    /// `addBrowserEventDelegate:` - registers the listener (held strongly). A
    /// null listener is ignored; the same object again replaces its entry.
    void addBrowserEventDelegate(Listener listener);
    /// `removeBrowserEventDelegate:` - removes that object; nothing happens
    /// when it is not registered. Safe inside a broadcast.
    void removeBrowserEventDelegate(const KestradBrowserEventDelegate* listener);
    void removeBrowserEventDelegate(const Listener& listener) { removeBrowserEventDelegate(listener.get()); }
    /// Whether that object is registered now.
    bool hasBrowserEventDelegate(const KestradBrowserEventDelegate* listener) const;
    std::size_t browserEventDelegateCount() const;

    /// `broadcastEvents:` - calls `event` with every listener registered when
    /// the broadcast starts and still registered when its turn comes (in no
    /// promised order). A listener added during the broadcast waits for the
    /// next one; a listener removed before its turn is skipped; a listener is
    /// kept alive until its call returns. An exception out of a listener is
    /// logged and the others are still called.
    void broadcastEvents(const std::function<void(KestradBrowserEventDelegate&)>& event);

    // KestradBrowserEventDelegate: each logs its own name through the logging
    // gate ("-[KestradBrowser didLanding]"; the URL event adds " - <url>") and
    // broadcasts the same event.
    void didBrowserOpened() override;
    void didBrowserClosed() override;
    void didPageLoaded() override;
    void didPageLoadError() override;
    void didUrlLoading(const std::string& url) override;
    void didDeepLinkOpened() override;
    void didLanding() override;

    /// Whether a screen built on the current landing is open (its view loaded
    /// and not yet closed).
    bool hasOpenScreen() const;
    /// Whether the latest browser screen built here is being presented (it,
    /// or the container that shows it, from its presentation until that
    /// completes). A click meanwhile is a second landing at once: the
    /// launcher and the landing reward manager answer it at once and leave
    /// the landing on its way alone.
    bool isPresentingBrowser() const;

private:
    class LandingRelay;
    using Landing = std::uint64_t;

    friend class testing::KestradBrowserTestAccess;
    std::shared_ptr<KestradBrowserEventDelegate> relayForCurrentLanding();
    void screenOpened(Landing landing);
    void screenClosed(Landing landing);
    void dropListenersWithoutScreen(std::map<const KestradBrowserEventDelegate*, Listener>& dropped);
    void closeDropped(std::map<const KestradBrowserEventDelegate*, Listener> dropped);
    void broadcast(std::optional<Landing> landing, const std::function<void(KestradBrowserEventDelegate&)>& event);

    struct Entry {
        Listener listener;
        std::uint64_t serial = 0;  // tells a re-registration apart from the entry a broadcast saw
        Landing landing = 0;       // the landing current when it registered
    };
    std::map<const KestradBrowserEventDelegate*, Entry> listeners_;
    std::uint64_t nextSerial_ = 0;
    std::shared_ptr<MivoLandingInfo> landingInfo_;
    Landing landing_ = 0;
    std::map<Landing, int> openScreens_;
    std::weak_ptr<KestradBrowserViewController> latestScreen_;
};

}  // namespace velotra
