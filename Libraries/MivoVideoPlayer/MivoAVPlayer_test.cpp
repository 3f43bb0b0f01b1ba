/*
 * Tests MivoAVPlayer against a manual clock and an installed media catalogue. In the catalogue,
 * URL a plays for 2 s and URL b for 1 s, and time moves only through advanceSeconds. Running the
 * main run loop until idle lets each engine's posted task build its picture view.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoAVPlayer.h>

#include <velotra/platform/Media/MediaPlayer.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/MediaTestSupport.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using testing::advanceSeconds;

// Shows that isFinished turns true 0.1 s before the item's end, while the finish notification
// comes only at the end itself, and only for the engine whose item ended.
TEST(MivoAVPlayerTest, FinishedInTheLastTenthBeforeItsOwnEndNotificationOnly) {
    testing::installManualClock();
    auto catalogue = testing::installMediaCatalogue();
    catalogue->entries["https://cdn.example/a.mp4"] = {2.0, 0, std::nullopt};
    catalogue->entries["https://cdn.example/b.mp4"] = {1.0, 0, std::nullopt};
    auto a = MivoAVPlayer::playerWithURL(*platform::URL::parse("https://cdn.example/a.mp4"));
    auto b = MivoAVPlayer::playerWithURL(*platform::URL::parse("https://cdn.example/b.mp4"));
    std::vector<const void*> finished;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        MivoPlayerDidFinishPlayingNotification, [&](const platform::Notification& n) { finished.push_back(n.object.get()); });
    // Runs the posted initPlayerView tasks of both engines.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(a->isFinished());
    a->play();
    b->play();
    advanceSeconds(1.0);  // b ends: only b says so
    ASSERT_EQ(finished.size(), 1u);
    // The posted object is the engine as MivoPlayerProtocol, so the expected pointer is cast
    // through that base; under multiple inheritance this may differ from the MivoAVPlayer address.
    EXPECT_EQ(finished[0], static_cast<const void*>(static_cast<MivoPlayerProtocol*>(b.get())));
    // At 1.85 s: 1.85 + 0.1 is below 2.0.
    advanceSeconds(0.85);
    EXPECT_FALSE(a->isFinished());
    // At 1.95 s: 2.05 is above 2.0, so a is finished, but a's end notification has not arrived
    // yet.
    advanceSeconds(0.1);
    EXPECT_TRUE(a->isFinished());
    EXPECT_EQ(finished.size(), 1u);
    advanceSeconds(0.05);
    EXPECT_EQ(finished.size(), 2u);
    EXPECT_FALSE(a->isPlaying());

    // replay seeks to zero and plays, which clears both the finished state and the stop.
    a->replay();
    EXPECT_FALSE(a->isFinished());
    EXPECT_TRUE(a->isPlaying());
}

// Checks that the picture built on the main queue uses aspect-fill gravity and shares the engine's
// player, then that a second attach moves it and layout fits it to the new holder.
TEST(MivoAVPlayerTest, ThePictureFillsTheViewItWasAttachedToLast) {
    testing::installManualClock();
    testing::installMediaCatalogue();
    auto engine = MivoAVPlayer::playerWithURL(*platform::URL::parse("https://cdn.example/a.mp4"));
    platform::RunLoop::main().runUntilIdle();
    auto picture = engine->playerView();
    ASSERT_TRUE(picture);
    EXPECT_EQ(engine->videoGravity(), platform::video_gravity::kResizeAspectFill);
    EXPECT_EQ(picture->player(), engine->player());
    auto first = std::make_shared<platform::View>(platform::Rect::make(0, 0, 320, 180));
    auto second = std::make_shared<platform::View>(platform::Rect::make(0, 0, 640, 360));
    engine->attachView(first);
    engine->attachView(second);
    EXPECT_EQ(picture->superview(), second);
    EXPECT_TRUE(first->subviews().empty());
    // Layout applies the edge constraints from pinEdges, which gives the picture the holder's
    // bounds.
    second->layoutIfNeeded();
    EXPECT_EQ(picture->frame(), second->bounds());
    engine->detachView();
    EXPECT_EQ(picture->superview(), nullptr);

    ASSERT_TRUE(engine->error());  // the catalogue does not know the URL
    EXPECT_EQ(engine->error()->domain, platform::media_error::kDomain);
}

}  // namespace
}  // namespace velotra
