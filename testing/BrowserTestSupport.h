#pragma once

// Test support of the in-app browser (tests only).

#include <velotra/core/Lib/KestradBrowser/KestradBrowserEventDelegate.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velotra::testing {

/// Writes each browser event it hears as a word ("opened", "closed",
/// "pageLoaded", "loadError", "url <url>", "deepLink", "landing"); a subclass
/// that wants to act on each event overrides heard().
struct BrowserEventRecorder : KestradBrowserEventDelegate {
    std::vector<std::string> events;

    void didBrowserOpened() override { hear("opened"); }
    void didBrowserClosed() override { hear("closed"); }
    void didPageLoaded() override { hear("pageLoaded"); }
    void didPageLoadError() override { hear("loadError"); }
    void didUrlLoading(const std::string& url) override { hear("url " + url); }
    void didDeepLinkOpened() override { hear("deepLink"); }
    void didLanding() override { hear("landing"); }

    /// How many times `event` was heard.
    std::size_t count(const std::string& event) const {
        return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
    }

protected:
    /// Called with each event once it is written down.
    virtual void heard(const std::string& /*event*/) {}

private:
    void hear(std::string event) {
        events.push_back(std::move(event));
        heard(events.back());
    }
};

}  // namespace velotra::testing
