// The demo's screens step: the points dialog, and the inquiry page's address
// and the page itself, loaded from the server VELOTRA_INQUIRY_URL names.
#include "DemoLoop.h"
#include "ScreensDemo.h"

#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Base64.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/platform/Web/WebView.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::demo {
namespace {

using ::demo::runUntil;

// Puts the query behind a fixed base address only so that URL::parse sees a whole URL, then prints
// each query item on its own line as "name = value". An item without a value prints "(none)". When
// the text does not parse or yields no query items, it prints "(not a query)" once.
void printItems(const std::string& query, const char* indent) {
    auto url = platform::URL::parse("https://decoded.invalid/?" + query);
    auto items = url ? url->queryItems() : std::nullopt;
    if (!items) {
        std::printf("%s(not a query)\n", indent);
        return;
    }
    for (const auto& item : *items) {
        std::string value = item.value.value_or("(none)");
        std::string shown;
        // Shows carriage returns and line feeds as the two-character escapes so each value stays
        // on one printed line. For example, a value "a\r\nb" prints as a, then backslash-r,
        // backslash-n, then b.
        for (char c : value) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        std::printf("%s%s = %s\n", indent, item.name.c_str(), shown.c_str());
    }
}

// Builds a 375x812 window, presents the points dialog on its root controller, and then polls for
// up to 10 seconds. The poll ends once the root has a presented controller whose laid-out view
// description contains "stopped". The view tree is printed whether or not that happened, and the
// result comes from demo::expect.
bool showPointsDialog() {
    std::printf("Points dialog\n");
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 812});
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    auto config = std::make_shared<VLTBridgePointConfig>();
    config->titleText = "Your points";
    Velotra::sharedInstance()->showCurrentPointDialog(root, config);
    std::shared_ptr<platform::ViewController> dialog;
    // Each poll re-reads presentedViewController and forces layout first, so the description
    // reflects the latest state. `dialog` keeps the last value it read, so a dialog that was shown
    // but never loaded is still printed below.
    bool loaded = runUntil(
        [&] {
            dialog = root->presentedViewController();
            if (!dialog) return false;
            dialog->view()->layoutIfNeeded();
            return dialog->view()->description().find("stopped") != std::string::npos;
        },
        10.0);
    if (!dialog) {
        std::printf("  not shown\n");
        return ::demo::expect(false, "the points dialog was not shown");
    }
    std::printf("%s", dialog->view()->description().c_str());
    std::printf("  loaded: %s\n", loaded ? "yes" : "no");
    // Dismisses without animation and drains the main run loop, so the dialog is gone before the
    // inquiry step runs.
    dialog->dismiss(false);
    platform::RunLoop::main().runUntilIdle();
    return ::demo::expect(loaded, "the points dialog did not load the balance");
}

// Counts the application's opened URLs before and after showInquiryPage and requires exactly one
// new one. It then prints the address without its query and the raw query items. Next it
// Base64-decodes the "q" item and prints the decoded text as query items too. Finally it loads the
// address in a web view.
bool printInquiryAddress() {
    std::printf("Inquiry page\n");
    auto app = platform::Application::shared();
    // Comparing against the count taken here tells this call's open apart from URLs opened by
    // earlier steps.
    std::size_t before = app->openedURLs().size();
    Velotra::showInquiryPage(nullptr);
    if (app->openedURLs().size() != before + 1) {
        std::printf("  nothing opened\n");
        return ::demo::expect(false, "the inquiry page was not opened");
    }
    std::string address = app->openedURLs().back();
    auto url = platform::URL::parse(address);
    if (!url || !url->query()) {
        std::printf("  not a URL with a query\n");
        return ::demo::expect(false, "the inquiry page's address is not a URL with a query");
    }
    // When the address has no '?', find returns npos and substr keeps the whole address.
    std::printf("  page: %s\n", address.substr(0, address.find('?')).c_str());
    std::printf("  query:\n");
    printItems(*url->query(), "    ");
    std::optional<std::string> plain;
    auto items = url->queryItems().value_or(std::vector<platform::URLQueryItem>{});
    for (const auto& item : items)
        if (item.name == "q" && item.value) plain = platform::base64Decode(*item.value);
    if (!plain) {
        std::printf("  q: not Base64\n");
        return ::demo::expect(false, "the inquiry page's query is not Base64");
    }
    std::printf("  q decoded:\n");
    printItems(*plain, "    ");

    // The page itself, as the system browser would load it.
    auto page = platform::WebView::create(platform::Rect{{0, 0}, {375, 812}});
    page->load(platform::URLRequest(url));
    // Loading is only counted as done when it has stopped and a title exists; the wait gives up
    // after 10 seconds.
    const bool loaded = runUntil([&] { return !page->isLoading() && page->title().has_value(); }, 10.0);
    std::printf("  loaded: %s\n", page->title().value_or("(nothing)").c_str());
    return ::demo::expect(loaded, "the inquiry page did not load from its server");
}

}  // namespace

// Both steps always run, so both print their lines even when the dialog step fails. The road
// passes only if both do.
bool runScreensRoad() {
    bool dialogOk = showPointsDialog();
    bool inquiryOk = printInquiryAddress();
    std::fflush(stdout);
    return dialogOk && inquiryOk;
}

}  // namespace velotra::demo
