#include <velotra/core/Lib/KestradBrowser/MivoOfferwallHandler.h>

#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/Web/WebView.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace velotra {

namespace {

std::string lowered(std::string text) {
    // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Schemes that name no app: opening them would load content or run script
// instead of launching the app the page asked for, or hand the kit's own
// links to the system.
bool isAppScheme(const std::string& scheme) {
    static constexpr std::array<std::string_view, 8> kRefused{"http", "https", "file", "data",
                                                              "javascript", "about", "blob", "kestrad"};
    // An empty scheme counts as no app.
    if (scheme.empty()) return false;
    // Compared in lower case, so "HTTPS" or "Kestrad" is refused as well.
    std::string lower = lowered(scheme);
    return std::find(kRefused.begin(), kRefused.end(), lower) == kRefused.end();
}

}  // namespace

bool MivoOfferwallHandler::canOpenURL(const platform::URL& url) {
    // A URL without a host is rejected, and the host must match exactly, case included.
    if (url.scheme() != "kestrad" || !url.host()) return false;
    return *url.host() == "checkInstall" || *url.host() == "launchPackage";
}

std::optional<std::string> MivoOfferwallHandler::valueForKey(const std::string& key, const platform::URL& url) {
    auto items = url.queryItems();
    if (!items) return std::nullopt;
    for (const auto& item : *items) {
        // The first item with this name wins; later duplicates are ignored.
        if (item.name == key) return item.value;
    }
    return std::nullopt;
}

bool MivoOfferwallHandler::openURL(const platform::URL& url, const std::shared_ptr<platform::WebView>& webView) {
    // A rejected URL returns before any script runs, so the page hears nothing back.
    if (!canOpenURL(url)) return false;
    bool opened = false;
    auto packageName = valueForKey("packageName", url);
    if (packageName && !packageName->empty()) {
        auto target = platform::URL::parse(*packageName);
        if (target && isAppScheme(target->scheme())) {
            opened = platform::Application::shared()->openURL(*target, true);
        }
    }
    // With no web view, the app is still opened but no result reaches the page.
    if (webView) {
        webView->evaluateJavaScript(opened ? "Kestrad.handleInstallCheckResult(1)"
                                           : "Kestrad.handleInstallCheckResult(0)");
    }
    return opened;
}

}  // namespace velotra
