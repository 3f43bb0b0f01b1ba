/*
 * Drives the inquiry screen through a test web engine that sits between its web view and the page.
 * The fixture opens the screen on one inquiry address. Each test then sends navigations: link
 * clicks, script navigations, or navigations from a chosen frame. It checks the decision the
 * screen returned, the close button, any alert, and whether the screen is still presented.
 * Table-driven cases reopen the screen for every row, so each row starts from a freshly loaded
 * page with the close button showing.
 */
#include <velotra/core/Inquiry/VLTInquiryViewController.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Inquiry/VLTInquiryHandler.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/AlertController.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

using namespace velotra;
using namespace velotra::platform;
using velotra::testing::TestWebEngine;

namespace {

// Its origin (https, inquiry.example, no port written) is the one commands must come from. The
// load test checks the request carries this text unchanged, query included.
constexpr const char* kPage = "https://inquiry.example/offerwall/inquiry?is_first_page=1&q=abc";

// The unqualified root, window, present, settle, tap and pickAlertAction used below come from
// ScreenHarness.
struct InquiryFixture : ::testing::Test, velotra::testing::ScreenHarness {
    std::shared_ptr<VLTInquiryViewController> screen;
    std::shared_ptr<TestWebEngine> engine;

    // Opens the screen on the inquiry page and lets the page finish loading.
    void open() {
        screen = VLTInquiryViewController::instantiate();
        // The address goes in before presenting, since the view loads on presentation and requests
        // the page from this address.
        screen->setUrl(kPage);
        present(screen, true);
        // The web view exists only once the view has loaded, so the engine is looked up after
        // presenting.
        engine = webEngine(screen->webView());
        ASSERT_TRUE(engine);
        // Completing the first load leaves every test on a committed inquiry page.
        ASSERT_TRUE(engine->finish());
    }
    // The screen counts as open while it is the root's presented controller; once dismissed this
    // turns false.
    bool presented() const { return root->presentedViewController() == screen; }
    // The policy of the latest navigation the engine asked the screen about.
    NavigationActionPolicy lastPolicy() const { return engine->decisions().back().policy; }
};

}  // namespace

TEST_F(InquiryFixture, LoadsThePageWithoutCacheInAWebViewBehindTheCloseButton) {
    open();
    ASSERT_EQ(engine->loadedRequests().size(), 1u);
    const auto& request = engine->loadedRequests()[0];
    EXPECT_EQ(request.url->absoluteString(), kPage);
    // The page is requested past the local cache, with kTimeout as its time-out.
    EXPECT_EQ(request.cachePolicy, URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_DOUBLE_EQ(request.timeoutInterval, 10);
    EXPECT_EQ(screen->webViewContainer()->subviews().front(), screen->webView());
    EXPECT_TRUE(screen->webView()->allowsBackForwardNavigationGestures());
    EXPECT_EQ(screen->webView()->navigationDelegate(), screen);
    EXPECT_FALSE(screen->closeButton()->isHidden());

    // The frames are compared only after a layout pass has placed the web view.
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->webView()->frame(), screen->webViewContainer()->bounds());

    // Ordinary links load; the close button closes.
    EXPECT_TRUE(engine->clickLink("https://inquiry.example/faq"));
    EXPECT_EQ(lastPolicy(), NavigationActionPolicy::Allow);
    tap(screen->closeButton());
    EXPECT_FALSE(presented());
}

TEST_F(InquiryFixture, CommandsCountOnlyFromTheInquiryPagesMainFrameAndAreNeverLoaded) {
    struct Case {
        const char* name;
        const char* page;  // the page shown when the command comes (null: the inquiry page)
        TestWebEngine::Target target;
        bool honoured;
    };
    using T = TestWebEngine::Target;
    // Rows vary the page shown and the frame aimed at. Port 8443 or plain http change the origin
    // although the host matches. A host that merely begins with inquiry.example is another host,
    // while an upper-case host is the same origin.
    const Case cases[] = {
        {"inquiry page, main frame", nullptr, T::MainFrame, true},
        {"host written in other case", "https://INQUIRY.example/other", T::MainFrame, true},
        {"sub-frame", nullptr, T::SubFrame, false},
        {"new window", nullptr, T::NewWindow, false},
        {"foreign origin", "https://evil.example/offerwall/inquiry", T::MainFrame, false},
        {"same host, other port", "https://inquiry.example:8443/", T::MainFrame, false},
        {"same host, plain http", "http://inquiry.example/", T::MainFrame, false},
        {"look-alike host", "https://inquiry.example.evil.example/", T::MainFrame, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row reopens the screen, so an earlier row's hidden button or open screen does not
        // carry over.
        open();
        if (c.page) {
            ASSERT_TRUE(engine->clickLink(c.page));
            ASSERT_TRUE(engine->finish());
        }
        // Counted here so the check below shows a command adds no request, whether honoured or
        // not.
        std::size_t loads = engine->loadedRequests().size();
        // The button is visible after open, so a hidden button can only come from an honoured
        // command.
        ASSERT_TRUE(engine->clickLink("kestrad://hideCloseButton", c.target));
        EXPECT_EQ(lastPolicy(), NavigationActionPolicy::Cancel);
        EXPECT_EQ(engine->loadedRequests().size(), loads);
        EXPECT_EQ(screen->closeButton()->isHidden(), c.honoured);

        engine->clickLink("kestrad://close", c.target);
        settle();
        EXPECT_EQ(presented(), !c.honoured);
        // A refused close leaves the screen up; it is dismissed here so the next row's open starts
        // from a root with nothing presented.
        if (presented()) {
            screen->dismiss(false);
            settle();
        }
    }
}

TEST_F(InquiryFixture, ButtonCommandsAndUnknownCommands) {
    open();
    engine->navigateByScript("kestrad://hideCloseButton");
    EXPECT_TRUE(screen->closeButton()->isHidden());
    engine->navigateByScript("kestrad://showCloseButton");
    EXPECT_FALSE(screen->closeButton()->isHidden());
    // An unknown command is cancelled and does nothing: no alert is raised and the screen stays.
    engine->navigateByScript("kestrad://launchRocket?x=1");
    EXPECT_EQ(lastPolicy(), NavigationActionPolicy::Cancel);
    settle();
    EXPECT_TRUE(presented());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(InquiryFixture, ToastShowsTheMessageAndACloseMeanwhileWaitsForItsButton) {
    open();
    // The message is percent-encoded; the alert shows it decoded as "Thanks for writing".
    engine->navigateByScript("kestrad://showToast?message=Thanks%20for%20writing");
    settle();
    auto alert = std::dynamic_pointer_cast<AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->alertTitle().has_value());
    EXPECT_EQ(alert->message(), "Thanks for writing");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "OK");

    // A close while the alert is up only records shouldDismiss; the screen stays until the alert's
    // button.
    engine->navigateByScript("kestrad://close");
    settle();
    EXPECT_TRUE(presented());
    EXPECT_TRUE(screen->shouldDismiss());

    // Picking the alert's single action runs its handler, which carries out the recorded close.
    pickAlertAction(alert, 0);
    EXPECT_FALSE(presented());
}

TEST_F(InquiryFixture, ToastWithoutAMessageAndItsButtonWithoutACloseKeepTheScreen) {
    open();
    // With no message item the alert has no message. Confirming it with no close recorded leaves
    // the screen open with nothing presented over it.
    engine->navigateByScript("kestrad://showToast");
    settle();
    auto alert = std::dynamic_pointer_cast<AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->message().has_value());
    pickAlertAction(alert, 0);
    EXPECT_TRUE(presented());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->shouldDismiss());
}

TEST(VLTInquiryViewControllerTest, ValueForKeyTakesTheFirstItemOfThatName) {
    // The first "message" item wins even though its value is empty, so the lookup yields nullopt,
    // not "second".
    std::vector<URLQueryItem> items{{"a", "1"}, {"message", std::nullopt}, {"message", "second"}};
    EXPECT_EQ(VLTInquiryViewController::valueForKey("a", items), "1");
    EXPECT_EQ(VLTInquiryViewController::valueForKey("message", items), std::nullopt);
    EXPECT_EQ(VLTInquiryViewController::valueForKey("b", items), std::nullopt);
}

TEST_F(InquiryFixture, HandlerPresentsTheScreenOnTheInquiryAddress) {
    auto shown = VLTInquiryHandler(VelotraInternal::hostFacts()).showOnViewController(root);
    settle();
    ASSERT_TRUE(shown);
    EXPECT_EQ(root->presentedViewController(), shown);
    EXPECT_EQ(shown->url(), VLTInquiryHandler(VelotraInternal::hostFacts()).urlForCSPage());
    // With no presenter the handler shows nothing and returns null.
    EXPECT_EQ(VLTInquiryHandler(VelotraInternal::hostFacts()).showOnViewController(nullptr), nullptr);
}

// Who asked counts, not which frame is targeted: a frame embedded in the
// inquiry page (another origin, or the same) that sets "top.location" to a
// command is refused although the committed page is the inquiry page.
TEST_F(InquiryFixture, CommandsAreTakenOnlyFromTheInquiryPagesOwnMainFrameAsTheirSource) {
    struct Case {
        const char* name;
        FrameInfo source;
        bool honoured;
    };
    // The second row shows scheme and host compare without case, and an explicit 443 matches
    // https. The sub-frame of the page's own origin shows the frame counts, not the origin alone.
    const Case cases[] = {
        {"the page's main frame", {true, {"https", "inquiry.example", 0}}, true},
        {"main frame, default port written", {true, {"HTTPS", "Inquiry.Example", 443}}, true},
        {"foreign sub-frame", {false, {"https", "ads.example.net", 0}}, false},
        {"sub-frame of the page's own origin", {false, {"https", "inquiry.example", 0}}, false},
        {"main frame of another origin", {true, {"https", "ads.example.net", 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        ASSERT_TRUE(engine->navigateFrom(c.source, "kestrad://hideCloseButton"));
        EXPECT_EQ(lastPolicy(), NavigationActionPolicy::Cancel);
        EXPECT_EQ(screen->closeButton()->isHidden(), c.honoured);

        engine->navigateFrom(c.source, "kestrad://close");
        // Running the main run loop until idle lets a posted dismissal take effect before it is
        // checked.
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(presented(), !c.honoured);
        if (presented()) {
            screen->dismiss(false);
            RunLoop::main().runUntilIdle();
        }
    }
}

// A page that hid the close button and then fails shows it again: the user
// always has a way out. A load that merely gave way to another is no failure.
TEST_F(InquiryFixture, AFailedPageShowsTheCloseButtonAgain) {
    // Replaced stands for a load that gives way to another, which is no failure, so the button
    // stays hidden.
    enum How { FailsBeforeCommit, FailsAfterCommit, Replaced };
    struct Case {
        const char* name;
        How how;
        bool shown;
    } cases[] = {
        {"fails before commit", FailsBeforeCommit, true},
        {"fails after commit", FailsAfterCommit, true},
        {"replaced by another load", Replaced, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // The button is hidden first, so a visible button afterwards can only come from the
        // failure.
        engine->navigateByScript("kestrad://hideCloseButton");
        ASSERT_TRUE(screen->closeButton()->isHidden());
        ASSERT_TRUE(engine->clickLink("https://inquiry.example/form"));
        if (c.how == Replaced) {
            ASSERT_TRUE(engine->clickLink("https://inquiry.example/other"));
        } else {
            if (c.how == FailsAfterCommit) {
                // Committing first sends the failure down the committed-page path instead of the
                // provisional one.
                ASSERT_TRUE(engine->commit());
            }
            ASSERT_TRUE(engine->fail());
        }
        settle();
        EXPECT_EQ(!screen->closeButton()->isHidden(), c.shown);
        // A shown button must also close the screen; in the hidden case it is dismissed directly,
        // so every row ends with the screen gone.
        if (c.shown) {
            ASSERT_TRUE(tap(screen->closeButton()));
        } else {
            screen->dismiss(false);
            settle();
        }
        EXPECT_FALSE(presented());
    }
}

// Toasts asked for in one turn show one after the other; a close asked for
// meanwhile closes at the button of the toast on screen.
TEST_F(InquiryFixture, ToastsQueue) {
    // Three toasts asked for in one turn: the first shows and the others wait in order.
    open();
    engine->navigateByScript("kestrad://showToast?message=one");
    engine->navigateByScript("kestrad://showToast?message=two");
    engine->navigateByScript("kestrad://showToast?message=three");
    settle();
    // Confirming each toast brings up the next one in order.
    for (const char* message : {"one", "two"}) {
        auto alert = std::dynamic_pointer_cast<AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert) << message;
        EXPECT_EQ(alert->message(), message);
        pickAlertAction(alert, 0);
    }
    auto last = std::dynamic_pointer_cast<AlertController>(screen->presentedViewController());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->message(), "three");
    // "four" waits behind "three", and the close is recorded while "three" is on screen.
    engine->navigateByScript("kestrad://showToast?message=four");
    engine->navigateByScript("kestrad://close");
    settle();
    EXPECT_TRUE(presented());
    // Confirming "three" closes the screen, and the waiting "four" is never shown.
    pickAlertAction(last, 0);
    EXPECT_FALSE(presented()) << "the close is not held up by the toast still waiting";
}

// The web view follows its container through constraints, in the same
// layout pass as the container.
TEST_F(InquiryFixture, TheWebViewFollowsItsContainerWhenTheWindowResizes) {
    screen = VLTInquiryViewController::instantiate();
    screen->setUrl(kPage);
    // The screen is made the window's root rather than presented, so resizing the window resizes
    // its view.
    window->setRootViewController(screen);
    settle();
    EXPECT_EQ(screen->webView()->frame(), screen->webViewContainer()->bounds());
    // The container's bounds below take this size from the window.
    window->setFrame(Rect{0, 0, 812, 375});
    settle();
    EXPECT_EQ(screen->webViewContainer()->bounds().size, (Size{812, 375}));
    // One settle moves both container and web view, so they agree after a single pass.
    EXPECT_EQ(screen->webView()->frame(), screen->webViewContainer()->bounds());
}
