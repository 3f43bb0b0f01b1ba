/*
 * Tests the offerwall handler with the "shop" scheme registered and a new web view for each case.
 * The first test checks which links canOpenURL recognises. The second checks, for each link, what
 * openURL returns, the single script the page receives and whether a URL was added to the
 * application's opened URLs.
 */
#include <velotra/core/Lib/KestradBrowser/MivoOfferwallHandler.h>

#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/Web/WebView.h>

#include <gtest/gtest.h>

using namespace velotra;
using namespace velotra::platform;

namespace {
URL url(const std::string& text) {
    auto parsed = URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    // A text that fails to parse records a test failure and falls back to the URL "x:", so the
    // remaining cases still run.
    return parsed.value_or(*URL::parse("x:"));
}
}  // namespace

TEST(MivoOfferwallHandlerTest, RecognisesOnlyItsOwnSchemeAndHostsExactly) {
    struct Case {
        const char* text;
        bool recognised;
    } cases[] = {{"kestrad://checkInstall?packageName=shop%3A%2F%2F", true},
                 {"kestrad://launchPackage", true},
                 {"kestrad://other?packageName=shop%3A%2F%2F", false},
                 {"Kestrad://checkInstall", false},
                 {"kestrad://checkinstall", false},
                 {"https://checkInstall", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(MivoOfferwallHandler::canOpenURL(url(c.text)), c.recognised) << c.text;
    }
}

TEST(MivoOfferwallHandlerTest, OpensAnAppLinkAndAnswersThePage) {
    auto app = Application::shared();
    app->registerURLScheme("shop");
    struct Case {
        const char* link;
        bool opens;
        const char* openedURL;  // the URL handed to the system, if any
    } cases[] = {
        {"kestrad://launchPackage?packageName=shop%3A%2F%2Fhome&packageName=other%3A%2F%2F", true, "shop://home"},
        {"kestrad://checkInstall?packageName=shop%3A%2F%2Fhome", true, "shop://home"},
        {"kestrad://launchPackage?packageName=", false, nullptr},
        {"kestrad://launchPackage?packageName", false, nullptr},
        {"kestrad://launchPackage?other=shop%3A%2F%2F", false, nullptr},
        {"kestrad://launchPackage?packageName=not%20a%20url", false, nullptr},
        // Tried, but no app answers the scheme.
        {"kestrad://launchPackage?packageName=unknownapp%3A%2F%2F", false, "unknownapp://"},
        // Web and script URLs are not apps, whatever the system could open.
        {"kestrad://launchPackage?packageName=https%3A%2F%2Fevil.example%2F", false, nullptr},
        {"kestrad://launchPackage?packageName=JavaScript%3Aalert(1)", false, nullptr},
        {"kestrad://launchPackage?packageName=file%3A%2F%2F%2Fetc%2Fpasswd", false, nullptr},
        {"kestrad://launchPackage?packageName=data%3Atext%2Fhtml%2Cx", false, nullptr},
        {"kestrad://launchPackage?packageName=%2Frelative%2Fpath", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        auto webView = WebView::create();
        // The application's opened URLs accumulate across cases, so each case compares against the
        // count taken before its own call.
        std::size_t openedBefore = app->openedURLs().size();
        EXPECT_EQ(MivoOfferwallHandler::openURL(url(c.link), webView), c.opens);
        // Every recognised link gets exactly one answer script: 1 when it opened, 0 otherwise,
        // including links with an empty or missing packageName.
        EXPECT_EQ(webView->evaluatedScripts(),
                  (std::vector<std::string>{c.opens ? "Kestrad.handleInstallCheckResult(1)"
                                                    : "Kestrad.handleInstallCheckResult(0)"}));
        // In the first case, with two packageName items, the expected URL is the first item's
        // value.
        if (c.openedURL) {
            ASSERT_EQ(app->openedURLs().size(), openedBefore + 1);
            EXPECT_EQ(app->openedURLs().back(), c.openedURL);
        } else {
            EXPECT_EQ(app->openedURLs().size(), openedBefore);
        }
    }

    // A link that canOpenURL rejects returns false and leaves the page without any script.
    auto webView = WebView::create();
    EXPECT_FALSE(MivoOfferwallHandler::openURL(url("kestrad://other?packageName=shop%3A%2F%2F"), webView));
    EXPECT_TRUE(webView->evaluatedScripts().empty());
}
