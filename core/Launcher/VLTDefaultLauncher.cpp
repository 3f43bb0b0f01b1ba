#include <velotra/core/Launcher/VLTDefaultLauncher.h>

#include <velotra/core/Launcher/VLTLaunchInfo.h>
#include <velotra/core/Launcher/VLTLauncherEventDelegate.h>

#include <velotra/core/Lib/BottomSheet/MivoBottomSheetViewController.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/RunLoop/MainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace velotra {

namespace {
bool sameAddress(const std::string& a, const std::string& b);
}  // namespace

void VLTDefaultLauncher::open(std::shared_ptr<VLTLaunchInfo> launchInfo) {
    open(std::move(launchInfo), nullptr);
}

void VLTDefaultLauncher::open(std::shared_ptr<VLTLaunchInfo> launchInfo,
                              std::shared_ptr<VLTLauncherEventDelegate> delegate) {
    platform::checkMainThread("VLTDefaultLauncher::open");
    if (launchInfo && KestradBrowser::sharedInstance()->isPresentingBrowser()) {
        // A second click while the first one's browser is on its way (a
        // double tap): it opens nothing and fails, and the landing on its way
        // keeps this launcher's registration, launch info and delegate.
        VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] a browser is being presented; nothing was opened");
        if (delegate) {
            std::weak_ptr<VLTDefaultLauncher> weak = weak_from_this();
            platform::RunLoop::main().post([weak, launchInfo, delegate] {
                auto self = weak.lock();
                if (!self) return;
                try {
                    delegate->didLandingFailureResponse(*self, launchInfo, 0);
                } catch (...) {
                    VLTLogAlways("launch-event delegate threw in launcher:didLandingFailureResponse:status:");
                }
            });
        }
        return;
    }
    launchInfo_ = launchInfo;
    delegate_ = std::move(delegate);
    if (!launchInfo) {
        VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] no launch info; nothing was opened");
        return;
    }

    if (launchInfo->ad() && launchInfo->ad()->isActionType()) {
        prepareLanding(*launchInfo);
        openBottomSheet();
        forgetLaunch();  // this road tells the delegate nothing
        return;
    }

    if (launchInfo->shouldLandingExternalBrowser()) {
        // The landing leaves the app: the in-app browser will not show it, so
        // whatever listens for it (the click's reward manager) hears that it
        // closed.
        auto hub = KestradBrowser::sharedInstance();
        if (auto current = hub->landingInfo(); current && sameAddress(current->url(), launchInfo->url()))
            hub->endLanding();
        // Only a URL the system can open leaves the app; any other is a
        // landing that failed.
        const auto url = platform::URL::parse(launchInfo->url());
        if (!url || !platform::Application::shared()->canOpenURL(*url)) {
            VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] nothing can open the landing URL; it failed");
            tellDelegate("launcher:didLandingFailureResponse:status:",
                         [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                             d.didLandingFailureResponse(*this, info, 0);
                         });
            forgetLaunch();
            return;
        }
        tellDelegate("launcher:didOpeningExternalBrowserResponse:",
                     [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                         d.didOpeningExternalBrowserResponse(*this, info);
                     });
        platform::Application::shared()->openURL(*url, {}, {});
        forgetLaunch();
        return;
    }

    prepareLanding(*launchInfo);
    auto hub = KestradBrowser::sharedInstance();
    auto self = weak_from_this().lock();
    if (self) hub->addBrowserEventDelegate(self);
    if (!hub->open()) {
        // Nothing was presented (the hub ended the landing): this launcher
        // must not hear the next browser's events.
        hub->removeBrowserEventDelegate(this);
        forgetLaunch();
    }
}

// The launch is over for this launcher: it holds the click's ad no longer.
void VLTDefaultLauncher::forgetLaunch() {
    launchInfo_ = nullptr;
    delegate_ = nullptr;
}

namespace {

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Escapes of unreserved characters decoded, every other escape in upper case.
std::string normalizedEscapes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i];
            continue;
        }
        const auto decoded = static_cast<char>(high * 16 + low);
        const bool unreserved = (decoded >= 'A' && decoded <= 'Z') || (decoded >= 'a' && decoded <= 'z') ||
                                (decoded >= '0' && decoded <= '9') || decoded == '-' || decoded == '.' ||
                                decoded == '_' || decoded == '~';
        if (unreserved) {
            out += decoded;
        } else {
            out += '%';
            out += kHex[high];
            out += kHex[low];
        }
        i += 2;
    }
    return out;
}

// A URL text in a normal form: scheme and host in ASCII lower case, the
// scheme's default port (http 80, https 443) left out, an empty http(s) path
// as "/", escapes normalised; nothing else changes (query order, case of the
// path). Nil for text that is not a URL.
std::optional<std::string> normalizedAddress(const std::string& text) {
    auto url = platform::URL::parse(text);
    if (!url) return std::nullopt;
    const std::string scheme = lowerAscii(url->scheme());
    std::string out = scheme.empty() ? std::string() : scheme + ":";
    if (url->host()) {
        // The user information, as written between "//" and "@".
        std::string_view rest(text);
        rest.remove_prefix(rest.find("//") + 2);
        const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
        out += "//";
        if (auto at = authority.rfind('@'); at != std::string_view::npos)
            out += normalizedEscapes(authority.substr(0, at)) + "@";
        out += normalizedEscapes(lowerAscii(*url->host()));
        const auto port = url->port();
        const bool defaultPort = port && ((scheme == "http" && *port == 80) || (scheme == "https" && *port == 443));
        if (port && !defaultPort) out += ":" + std::to_string(*port);
    }
    const bool web = scheme == "http" || scheme == "https";
    out += url->host() && web && url->path().empty() ? std::string("/") : normalizedEscapes(url->path());
    if (url->query()) out += "?" + normalizedEscapes(*url->query());
    if (url->fragment()) out += "#" + normalizedEscapes(*url->fragment());
    return out;
}

// Whether two texts name one address: equal, or equal once parsed and
// normalised ("HTTPS://Shop.example:443/a" and "https://shop.example/a").
bool sameAddress(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto first = normalizedAddress(a);
    return first && first == normalizedAddress(b);
}

}  // namespace

// The hub's landing info belongs to this click only when its URL names the
// click's address; otherwise an earlier ad's page, title and badge would show.
// Replacing it drops the listeners of the landing it replaces, so one address
// written two ways must not count as another click's.
void VLTDefaultLauncher::prepareLanding(const VLTLaunchInfo& launchInfo) {
    auto hub = KestradBrowser::sharedInstance();
    auto current = hub->landingInfo();
    if (current && sameAddress(current->url(), launchInfo.url())) return;
    hub->setLandingInfo(std::make_shared<MivoLandingInfo>(std::nullopt, launchInfo.url(), 0, 0));
}

void VLTDefaultLauncher::openBottomSheet() {
    auto top = platform::Application::shared()->topViewController();
    if (!top) {
        VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] no top view controller; no sheet was shown");
        KestradBrowser::sharedInstance()->endLanding();
        return;
    }
    // The sheet holds the screen as its child: the screen lives while the sheet
    // shows it, and its disappearance when the sheet closes stops its stay
    // timer and reports the close.
    // A refused sheet leaves the screen unloaded: it announced nothing and
    // loads no page, as a refused full-screen browser does.
    auto screen = KestradBrowser::sharedInstance()->browserViewController();
    if (!MivoBottomSheetViewController::presentOnViewController(top, screen)) {
        VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] the sheet was refused; no browser was shown");
        KestradBrowser::sharedInstance()->endLanding();  // what listens for the landing hears it closed
    }
}

void VLTDefaultLauncher::launchExternalBrowser(const std::string& url) {
    auto parsed = platform::URL::parse(url);
    if (!parsed) {
        VLTLog("-[VLTDefaultLauncher launchExternalBrowserWithUrl:] not a URL; nothing was opened");
        return;
    }
    platform::Application::shared()->openURL(*parsed, {}, {});
}

std::shared_ptr<VLTLaunchInfo> VLTDefaultLauncher::launchInfo() const {
    platform::checkMainThread("VLTDefaultLauncher::launchInfo");
    return launchInfo_;
}

std::shared_ptr<VLTLauncherEventDelegate> VLTDefaultLauncher::delegate() const {
    platform::checkMainThread("VLTDefaultLauncher::delegate");
    return delegate_;
}

void VLTDefaultLauncher::unregister() { KestradBrowser::sharedInstance()->removeBrowserEventDelegate(this); }

void VLTDefaultLauncher::tellDelegate(
    const char* what,
    const std::function<void(VLTLauncherEventDelegate&, const std::shared_ptr<VLTLaunchInfo>&)>& call) {
    // Copies: the delegate's call may open again and replace both.
    const auto delegate = delegate_;
    const auto info = launchInfo_;
    if (!delegate) return;
    try {
        call(*delegate, info);
    } catch (const std::exception& e) {
        VLTLogAlways(std::string("launch-event delegate threw in ") + what + ": " + e.what());
    } catch (...) {
        VLTLogAlways(std::string("launch-event delegate threw in ") + what);
    }
}

void VLTDefaultLauncher::didBrowserOpened() { VLTLog("-[VLTDefaultLauncher didBrowserOpened]"); }

void VLTDefaultLauncher::didBrowserClosed() {
    VLTLog("-[VLTDefaultLauncher didBrowserClosed]");
    auto self = weak_from_this().lock();
    unregister();
    endRoad(nullptr, nullptr);
}

void VLTDefaultLauncher::endRoad(
    const char* what,
    const std::function<void(VLTLauncherEventDelegate&, const std::shared_ptr<VLTLaunchInfo>&)>& call) {
    const auto info = launchInfo_;
    if (what) tellDelegate(what, call);
    if (launchInfo_ == info) forgetLaunch();  // unless the delegate opened again
}

void VLTDefaultLauncher::didPageLoaded() { VLTLog("-[VLTDefaultLauncher didPageLoaded]"); }

void VLTDefaultLauncher::didPageLoadError() {
    VLTLog("-[VLTDefaultLauncher didPageLoadError]");
    auto self = weak_from_this().lock();  // the hub may have held the last reference
    unregister();
    endRoad("launcher:didLandingFailureResponse:status:",
                 [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                     d.didLandingFailureResponse(*this, info, 0);
                 });
}

void VLTDefaultLauncher::didUrlLoading(const std::string& url) {
    VLTLog("-[VLTDefaultLauncher didUrlLoadingWithUrl:] - " + url);
}

void VLTDefaultLauncher::didDeepLinkOpened() {
    VLTLog("-[VLTDefaultLauncher didDeepLinkOpened]");
    auto self = weak_from_this().lock();
    unregister();
    endRoad("launcher:didOpeningExternalBrowserResponse:",
                 [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                     d.didOpeningExternalBrowserResponse(*this, info);
                 });
}

void VLTDefaultLauncher::didLanding() {
    VLTLog("-[VLTDefaultLauncher didLanding]");
    auto self = weak_from_this().lock();
    unregister();
    endRoad("launcher:didLandingSucceededResponse:",
                 [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                     d.didLandingSucceededResponse(*this, info);
                 });
}

}  // namespace velotra
