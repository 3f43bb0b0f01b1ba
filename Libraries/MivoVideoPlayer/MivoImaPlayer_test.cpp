/*
 * Tests MivoImaPlayer on a manual clock with fixture VAST documents. pump runs the main run loop
 * until idle, which delivers the deferred first load and the loader and manager callbacks;
 * advanceSeconds moves ad playback forward. Some tests install scripted VAST engines to record the
 * manager's commands or inject failures. Others hold the background queue so that the
 * long-document path can be seen waiting.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoImaPlayer.h>

#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/MediaTestSupport.h>
#include <velotra/testing/TestEnvironment.h>

#include <velotra/platform/Media/VastReader.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace velotra {
namespace {

using platform::VastAdsManager;
using testing::advanceSeconds;

void pump() { platform::RunLoop::main().runUntilIdle(); }

class MivoImaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { testing::installManualClock(); }
    // The 15-second inline ad.
    std::shared_ptr<MivoImaPlayer> make() { return MivoImaPlayer::playerWithTag(testing::loadFixtureText("vast/inline_v2.xml")); }
};

// The play before pump only sets the kept wish; the Loaded event delivered by pump starts the ad,
// whose time then follows the clock. In the second engine, pause clears the wish, so the ad stays
// in the Loaded state until play is called after loading.
TEST_F(MivoImaPlayerTest, APlayBeforeTheAdLoadedStartsItOnceLoadedAndAPauseThenCancelsIt) {
    auto early = make();
    early->play();
    EXPECT_FALSE(early->adsManager());
    pump();
    ASSERT_TRUE(early->adsManager());
    EXPECT_EQ(early->adsManager()->state(), VastAdsManager::State::Playing);
    EXPECT_TRUE(early->isPlaying());
    advanceSeconds(3);
    EXPECT_DOUBLE_EQ(early->currentTime().seconds(), 3);

    auto cancelled = make();
    cancelled->play();
    cancelled->pause();  // no hidden video with sound once the ad arrives
    pump();
    advanceSeconds(3);
    EXPECT_EQ(cancelled->adsManager()->state(), VastAdsManager::State::Loaded);
    EXPECT_FALSE(cancelled->isPlaying());
    // Now loaded_ is true, so play starts the ad directly instead of recording a wish.
    cancelled->play();  // asked again: it starts
    pump();
    EXPECT_TRUE(cancelled->isPlaying());
}

// Shows that the mute set before any manager existed is applied on the Started event. It also
// checks that the manager's controls are off and that the ad view's recognisers are gone.
TEST_F(MivoImaPlayerTest, TheVolumeIsAppliedAtStartAndResumeAndTheAdIsNotTappableInside) {
    auto engine = make();
    engine->setMuted(true);  // before there is a manager
    EXPECT_TRUE(engine->muted());
    engine->play();
    pump();
    auto manager = engine->adsManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->volumeHistory(), std::vector<float>{0.0f});  // at start
    EXPECT_TRUE(manager->settings()->disableUi);
    EXPECT_TRUE(manager->settings()->uiElements.empty());
    ASSERT_TRUE(manager->adView());
    EXPECT_TRUE(manager->adView()->gestureRecognizers().empty());  // stripped at start

    engine->pause();
    pump();
    engine->setMuted(false);
    auto holder = std::make_shared<platform::View>(platform::Rect::make(0, 0, 320, 180));
    engine->attachView(holder);
    holder->setFrame(platform::Rect::make(0, 0, 200, 100));  // resized, not yet laid out
    engine->play();  // resumes
    pump();
    // 0 from the Started event, 1 from setMuted(false) because a manager now exists, and 1 again
    // from the Resume event.
    EXPECT_EQ(manager->volumeHistory(), (std::vector<float>{0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(engine->latestEvent()->type, platform::VastAdEventType::Resume);
    ASSERT_EQ(holder->subviews().size(), 1u);
    // The holder was resized without layout. The Resume event's layout pass gives the ad view the
    // holder's new bounds.
    EXPECT_EQ(holder->subviews()[0]->frame(), holder->bounds());  // from its edge constraints
}

// Shows that completion destroys the manager and posts once, and that finished_ outlives the
// complete event. A replay clears it only when the new ad loads, and that ad starts at 0 and posts
// again.
TEST_F(MivoImaPlayerTest, CompletionDestroysTheManagerPostsTheFinishAndStaysFinishedUntilAReplayStarts) {
    auto engine = make();
    int finishes = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        MivoPlayerDidFinishPlayingNotification, [&](const platform::Notification& n) {
            if (n.isObject(std::shared_ptr<void>(engine))) ++finishes;
        });
    engine->play();
    pump();
    auto first = engine->adsManager();
    advanceSeconds(15);
    EXPECT_EQ(first->state(), VastAdsManager::State::Destroyed);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(engine->isFinished());
    pump();
    EXPECT_TRUE(engine->isFinished());  // complete, then nothing: still finished

    engine->replay();
    // The new ad has not loaded yet, so the player is still finished.
    EXPECT_TRUE(engine->isFinished());
    pump();
    ASSERT_NE(engine->adsManager(), first);
    EXPECT_FALSE(engine->isFinished());
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_DOUBLE_EQ(engine->currentTime().seconds(), 0);
    advanceSeconds(15);
    EXPECT_EQ(finishes, 2);
}

// The scripted engine records begin, halt and proceed. A pause at time 0 is followed by a resume,
// not a second start, because started_ is set.
TEST_F(MivoImaPlayerTest, OnceStartedPlayResumesEvenAtTimeZero) {
    testing::installScriptedVastEngines();
    auto engine = make();
    engine->play();
    pump();
    engine->pause();  // still at 0
    engine->play();
    pump();
    auto scripted = testing::ScriptedVastAdEngine::of(*engine->adsManager());
    EXPECT_EQ(scripted->commands(), (std::vector<std::string>{"begin", "halt", "proceed"}));
    EXPECT_TRUE(engine->isPlaying());
}

// The first engine fails in the loader with the wrapper error and never gets a manager. The second
// fails from the manager with no message, so no "message" user info appears.
TEST_F(MivoImaPlayerTest, ErrorsCarryTheAdsErrorUnderItsOwnDomain) {
    auto refused = MivoImaPlayer::playerWithTag(testing::loadFixtureText("vast/wrapper_v3.xml"));
    refused->play();
    pump();
    advanceSeconds(30);
    EXPECT_FALSE(refused->adsManager());
    EXPECT_FALSE(refused->isPlaying());
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->domain, "MivoImaPlayer");
    EXPECT_EQ(refused->error()->code, platform::vast_error::kWrapper);
    ASSERT_TRUE(refused->error()->info<std::string>("message"));

    testing::installScriptedVastEngines();
    auto failing = make();
    failing->play();
    pump();
    testing::ScriptedVastAdEngine::of(*failing->adsManager())->fail(405, std::nullopt);
    pump();
    ASSERT_TRUE(failing->error());
    EXPECT_EQ(failing->error()->code, 405);
    EXPECT_EQ(failing->error()->userInfo.count("message"), 0u);
}

// Shows that the rewrite has run by the time the player is returned, and that a second attach
// moves the ad view. Seeks and gravity have no effect.
TEST_F(MivoImaPlayerTest, TheDocumentIsRewrittenSeeksAreIgnoredAndThePictureMovesBetweenViews) {
    auto engine = make();
    EXPECT_EQ(engine->tag().find("<ClickThrough"), std::string::npos);
    EXPECT_EQ(engine->tag().find("skipoffset"), std::string::npos);
    pump();
    auto inlineView = std::make_shared<platform::View>(platform::Rect::make(0, 0, 320, 180));
    auto fullscreenView = std::make_shared<platform::View>(platform::Rect::make(0, 0, 640, 360));
    engine->attachView(inlineView);
    engine->attachView(fullscreenView);
    EXPECT_TRUE(inlineView->subviews().empty());
    ASSERT_EQ(fullscreenView->subviews().size(), 1u);
    EXPECT_EQ(fullscreenView->subviews()[0], engine->adViewController()->view());
    // pinEdges adds one constraint for each of the four edges.
    EXPECT_EQ(fullscreenView->constraints().size(), 4u);
    engine->detachView();
    EXPECT_TRUE(fullscreenView->subviews().empty());

    engine->seekToTime(platform::MediaTime::fromSeconds(7, 10000));
    engine->play();
    pump();
    // The seek to 7 s was ignored, so the ad plays from 0.
    EXPECT_DOUBLE_EQ(engine->currentTime().seconds(), 0);
    EXPECT_EQ(engine->videoGravity(), std::nullopt);
}

}  // namespace
}  // namespace velotra

namespace velotra {
namespace {

// Holds every worker of the background queue until released (or destroyed).
class BackgroundQueueHold {
public:
    // Each posted task blocks on the shared future until release is called.
    BackgroundQueueHold() {
        for (int i = 0; i < 3; ++i)  // the queue's two workers and its high lane
            platform::BackgroundQueue::shared().post([gate = released_] { gate.wait(); });
    }
    ~BackgroundQueueHold() { release(); }
    void release() {
        // done_ keeps the promise from being set twice, which would throw std::future_error when
        // release runs again from the destructor.
        if (!done_) release_.set_value();
        done_ = true;
    }

private:
    std::promise<void> release_;
    // A shared_future lets each of the three tasks wait on its own copy.
    std::shared_future<void> released_ = release_.get_future().share();
    bool done_ = false;
};

// The one-line inline ad with its creatives repeated past `bytes`.
std::string longDocument(std::size_t bytes) {
    const std::string fixture = testing::loadFixtureText("vast/inline_v4_oneline.xml");
    // 11 is the length of "<Creatives>", so open is the index just past that tag.
    const std::size_t open = fixture.find("<Creatives>") + 11;
    const std::size_t close = fixture.find("</Creatives>");
    std::string body;
    while (body.size() < bytes) body += fixture.substr(open, close - open);
    return fixture.substr(0, open) + body + fixture.substr(close);
}

// A long document costs the main thread nothing: it is rewritten and read on
// the background queue, and the answer comes on the main queue.
TEST_F(MivoImaPlayerTest, ALongDocumentIsRewrittenAndReadOffTheMainThread) {
    // Four times the main-thread bound, so the document takes the background path.
    const std::string document = longDocument(platform::VastAdsLoader::kReadOnMainThreadBytes * 4);
    BackgroundQueueHold hold;
    // document is a const lvalue, so the string_view overload copies it once before the rewrite.
    auto engine = MivoImaPlayer::playerWithTag(document);
    engine->play();
    pump();
    // pump has run, but the held queue has not rewritten the document, so tag() is still empty and
    // no ads were requested.
    EXPECT_TRUE(engine->tag().empty()) << "the rewrite waits for the background queue";
    EXPECT_FALSE(engine->adsManager());
    hold.release();
    // Waits for either outcome, so a failure is reported through the error message instead of a
    // timeout.
    ASSERT_TRUE(testing::pumpUntil([&] { return engine->adsManager() || engine->error(); }));
    ASSERT_TRUE(engine->adsManager()) << engine->error()->message;
    EXPECT_EQ(engine->tag().find("<ClickThrough"), std::string::npos);
    EXPECT_EQ(engine->tag().find("skipoffset"), std::string::npos);
    EXPECT_TRUE(engine->isPlaying());
}

// A document handed over by move is rewritten in the caller's own buffer,
// short or long: the player never copies it. One over the reader's bound is
// refused by its size and left with the caller.
TEST_F(MivoImaPlayerTest, ADocumentHandedOverByMoveIsNeverCopied) {
    // The second size is four times the main-thread bound, so the loop covers the in-place rewrite
    // on the calling thread and the move to the background queue.
    for (const std::size_t bytes : {std::size_t{1000}, platform::VastAdsLoader::kReadOnMainThreadBytes * 4}) {
        SCOPED_TRACE(bytes);
        std::string document = longDocument(bytes);
        const char* buffer = document.data();
        auto engine = MivoImaPlayer::playerWithTag(std::move(document));
        ASSERT_TRUE(testing::pumpUntil([&] { return engine->adsManager() || engine->error(); }));
        ASSERT_TRUE(engine->adsManager()) << engine->error()->message;
        // The same data pointer shows that the kept document is the caller's buffer.
        EXPECT_EQ(engine->tag().data(), buffer);
        EXPECT_EQ(engine->tag().find("<ClickThrough"), std::string::npos);
        EXPECT_EQ(engine->tag().find("skipoffset"), std::string::npos);
    }
    const std::size_t oversize = platform::VastReader::kMaxDocumentBytes + 1;
    std::string document(oversize, ' ');
    auto refused = MivoImaPlayer::playerWithTag(std::move(document));
    // The rvalue overload refused the document before moving from it, so the caller's string keeps
    // its full size.
    EXPECT_EQ(document.size(), oversize);
    ASSERT_TRUE(testing::pumpUntil([&] { return refused->error().has_value(); }));
    EXPECT_EQ(refused->error()->code, platform::vast_error::kTooLarge);
}

// Past the reader's bounds the player fails with its own error, saying why.
TEST_F(MivoImaPlayerTest, ADocumentTooLargeOrTooDeepFailsWithAClearError) {
    // Each case must fail with the player's domain, the reader's code and a message containing the
    // given word.
    struct Case {
        const char* name;
        std::string document;
        std::int64_t code;
        const char* says;
    } cases[] = {
        {"too large", std::string(platform::VastReader::kMaxDocumentBytes + 1, ' '), platform::vast_error::kTooLarge,
         "bytes"},
        {"too deep, short", testing::vastNestedDocument(platform::VastReader::kMaxDepth + 1), platform::vast_error::kTooDeep, "deeper"},
        {"too deep, long", testing::vastNestedDocument(1000000), platform::vast_error::kTooDeep, "deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The documents are const lvalues, so this uses the string_view overload; the too-large
        // case is refused before any copy.
        auto engine = MivoImaPlayer::playerWithTag(c.document);
        engine->play();
        ASSERT_TRUE(testing::pumpUntil([&] { return engine->error().has_value(); }));
        EXPECT_FALSE(engine->adsManager());
        EXPECT_FALSE(engine->isPlaying());
        EXPECT_EQ(engine->error()->domain, "MivoImaPlayer");
        EXPECT_EQ(engine->error()->code, c.code);
        const auto message = engine->error()->info<std::string>("message");
        ASSERT_TRUE(message);
        EXPECT_NE(message->find(c.says), std::string::npos) << *message;
    }
}

}  // namespace
}  // namespace velotra
