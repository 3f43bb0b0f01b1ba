/*
 * Tests the application's state notifications, background-task bookkeeping and URL opening. The
 * URL tests cover recording of the latest URLs, lower-case scheme matching, a completion posted to
 * a later run-loop turn, and the open log, which drops the query, cuts a huge URL and writes at
 * most one line a second.
 */
#include <velotra/platform/UI/Application.h>

#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace velotra::platform;
namespace note = application_notification;

TEST(ApplicationTest, StateHooksPostTheNotificationsInOrder) {
    auto app = Application::shared();
    std::vector<std::string> posted;
    std::vector<ObserverToken> tokens;
    for (const char* name : {note::kWillResignActive, note::kDidEnterBackground, note::kWillEnterForeground,
                             note::kDidBecomeActive})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [&](const Notification& n) { posted.push_back(n.name); }));

    velotra::testing::ApplicationTestAccess::enterBackground(*app);
    EXPECT_EQ(app->applicationState(), ApplicationState::Background);
    // A second move to the background posts nothing: the expected list holds each background
    // notification once.
    velotra::testing::ApplicationTestAccess::enterBackground(*app);  // already there
    velotra::testing::ApplicationTestAccess::enterForeground(*app);
    EXPECT_EQ(app->applicationState(), ApplicationState::Active);
    // Resigning and becoming active again post only will-resign and did-become-active, without the
    // background pair.
    velotra::testing::ApplicationTestAccess::resignActive(*app);
    EXPECT_EQ(app->applicationState(), ApplicationState::Inactive);
    velotra::testing::ApplicationTestAccess::becomeActive(*app);
    EXPECT_EQ(posted, (std::vector<std::string>{note::kWillResignActive, note::kDidEnterBackground,
                                                note::kWillEnterForeground, note::kDidBecomeActive,
                                                note::kWillResignActive, note::kDidBecomeActive}));
}

TEST(ApplicationTest, BackgroundTasksEndOnceAndUnknownEndsAreCounted) {
    auto app = Application::shared();
    int expired = 0;
    auto first = app->beginBackgroundTask([&] { ++expired; });
    auto second = app->beginBackgroundTask({});
    EXPECT_NE(first, Application::kInvalidBackgroundTask);
    EXPECT_NE(first, second);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 2u);
    // Only the first task has a handler, so expired reaches 1. The tasks stay active, as the count
    // of 1 after ending the first shows.
    velotra::testing::ApplicationTestAccess::expireBackgroundTasks(*app);
    EXPECT_EQ(expired, 1);
    app->endBackgroundTask(first);
    app->endBackgroundTask(first);
    app->endBackgroundTask(Application::kInvalidBackgroundTask);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 1u);
    // Two of the three ends named no running task: the repeated end of first and the invalid
    // identifier.
    EXPECT_EQ(velotra::testing::ApplicationTestAccess::invalidBackgroundTaskEndCount(*app), 2u);
}

TEST(ApplicationTest, OpeningRecordsAndLogsAndAnswersForKnownSchemes) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    velotra::testing::LogCapture log;
    auto app = Application::shared();
    auto web = *URL::parse("https://example.com/a?b=c");
    auto store = *URL::parse("kestrad://appstore?id=1");
    auto shell = *URL::parse("file:///etc/passwd;rm");
    EXPECT_TRUE(app->canOpenURL(web));
    EXPECT_FALSE(app->canOpenURL(store));
    // The scheme is registered in mixed case and matched after lowering, so canOpenURL now answers
    // for kestrad.
    app->registerURLScheme("Kestrad");
    EXPECT_TRUE(app->canOpenURL(store));

    auto clock = velotra::testing::installManualClock();
    EXPECT_TRUE(app->openURL(web, true));
    clock->advance(seconds(1));  // one line a second at most
    // A file URL is neither web nor registered, so openURL answers false while still recording and
    // logging it.
    EXPECT_FALSE(app->openURL(shell, true));
    clock->advance(seconds(1));
    std::optional<bool> answer;
    app->openURL(store, {}, [&](bool ok) { answer = ok; });
    // The completion is posted to the main run loop, so it runs only at runUntilIdle.
    EXPECT_FALSE(answer);  // never inside the call
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{web.absoluteString(), shell.absoluteString(),
                                                           store.absoluteString()}));
    // There are three lines, since the clock moved a second before each later open.
    EXPECT_EQ(log.count("Open URL (recorded)"), 3u);
    EXPECT_TRUE(log.contains("Open URL (recorded): kestrad://appstore"));
    EXPECT_FALSE(log.contains("id=1"));  // a query may carry identifiers
}

TEST(ApplicationTest, OpeningKeepsTheLatestURLsAndCutsALongOneInItsLine) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    auto app = Application::shared();
    // There are 192 opens against 64 kept, so the oldest kept is number 128 and the newest 191.
    const std::size_t opens = Application::kKeptOpenedURLs * 3;
    for (std::size_t i = 0; i < opens; ++i)
        app->openURL(*URL::parse("https://example.com/" + std::to_string(i)), true);
    ASSERT_EQ(app->openedURLs().size(), Application::kKeptOpenedURLs);
    EXPECT_EQ(app->openedURLs().front(),
              "https://example.com/" + std::to_string(opens - Application::kKeptOpenedURLs));
    EXPECT_EQ(app->openedURLs().back(), "https://example.com/" + std::to_string(opens - 1));

    velotra::testing::LogCapture log;
    // A fresh second lets the huge URL's line through the throttle after the opens above.
    velotra::testing::installManualClock()->advance(seconds(1));
    // This is ten mebibytes of path. Its line is cut below 5000 characters and states the length
    // shown before the query.
    const std::string huge = "https://example.com/" + std::string(10u << 20, 'x');
    app->openURL(*URL::parse(huge + "?id=1"), true);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].size(), 5000u);
    EXPECT_NE(log.lines()[0].find("(cut; " + std::to_string(huge.size()) + " characters in all)"), std::string::npos);
}

// A page that calls "open" without end (through the bridge) writes a line a
// second, each saying how many it stands for; every URL is still recorded.
TEST(ApplicationTest, AFloodOfOpensWritesOneLineASecond) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    auto clock = velotra::testing::installManualClock();
    auto app = Application::shared();
    velotra::testing::LogCapture log;
    // Only the first of these opens is logged; the other 9999 are counted.
    for (int i = 0; i < 10000; ++i) app->openURL(*URL::parse("https://example.com/" + std::to_string(i)), true);
    EXPECT_EQ(log.count("Open URL"), 1u);
    EXPECT_EQ(app->openedURLs().back(), "https://example.com/9999");
    clock->advance(seconds(0.999));
    app->openURL(*URL::parse("https://example.com/late"), true);
    EXPECT_EQ(log.count("Open URL"), 1u);
    // A full second after the first line, the next open is logged and reports the 9999 loop opens
    // plus late: 10000 in all.
    clock->advance(seconds(0.001));
    app->openURL(*URL::parse("https://example.com/next"), true);
    ASSERT_EQ(log.count("Open URL"), 2u);
    EXPECT_EQ(log.lines().back(), "[Velotra] Open URL (recorded): https://example.com/next (10000 more like it not logged)");
}
