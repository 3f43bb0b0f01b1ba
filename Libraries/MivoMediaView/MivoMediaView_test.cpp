/*
 * Tests the media view through VLTMediaView on a screen harness. A recording image loader is
 * installed as the shared loader, and an autoplay delegate answers the player's autoplay question.
 * A FakeMivoEngine drives playback. Each test places the view on the root screen, loads media,
 * advances the clock and checks engine play state, the delegate's heard lines, the subviews, the
 * image loads or the layout.
 */
#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/platform/Media/PlayerLayerView.h>
#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/VideoPlayerTestSupport.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <functional>

namespace velotra {
namespace {

using testing::FakeMivoEngine;
using Lines = std::vector<std::string>;

struct AutoPlayDelegate : testing::RecordingPlayerDelegate {
    std::optional<bool> autoPlay;
    // Returns the case's answer unchanged, so std::nullopt exercises a delegate that does not
    // answer.
    std::optional<bool> MivoVideoPlayerShouldAutoPlay(MivoVideoPlayer&) override { return autoPlay; }
};

class RecordingImageLoader : public platform::ImageLoader {
public:
    std::vector<std::string> loads;
    // Records only the URL text and never calls the completion, so tests read the load order from
    // loads.
    void load(const platform::URL& url, const std::shared_ptr<platform::ImageView>&, Completion) override {
        loads.push_back(url.absoluteString());
    }
    void prefetch(const std::vector<platform::URL>&) override {}
};

// Dereferences the parse result without checking, so only well-formed literals belong here.
platform::URL url(const char* text) { return *platform::URL::parse(text); }

struct MivoMediaViewTest : ::testing::Test, testing::ScreenHarness {
    // Installed in the constructor so every image load in every test reaches this recorder.
    MivoMediaViewTest() { velotra::testing::ImageLoaderTestAccess::setShared(images); }

    // A media view on the root screen at `frame`, with `delegate` on its player.
    std::shared_ptr<VLTMediaView> place(platform::Rect frame = platform::Rect::make(10, 100, 355, 185)) {
        auto media = VLTMediaView::create(frame);
        // The delegate is set before the view enters the window, so the first visibility callback
        // already sees it.
        media->videoPlayer()->setDelegate(delegate);
        root->view()->addSubview(media);
        settle();
        return media;
    }
    std::shared_ptr<platform::ImageView> imageViewOf(const MivoMediaView& media) {
        // Relies on the image view always being subview 0.
        return std::dynamic_pointer_cast<platform::ImageView>(media.subviews().at(0));
    }

    std::shared_ptr<RecordingImageLoader> images = std::make_shared<RecordingImageLoader>();
    std::shared_ptr<AutoPlayDelegate> delegate = std::make_shared<AutoPlayDelegate>();
    std::shared_ptr<FakeMivoEngine> engine = std::make_shared<FakeMivoEngine>(30);
};

TEST_F(MivoMediaViewTest, AutoplayFollowsVisibilityOnTheImpressionTracker) {
    struct Case {
        const char* name;
        platform::Rect frame;
        std::optional<bool> autoPlay;
        std::function<void(VLTMediaView&, FakeMivoEngine&)> load;
        bool playing;
        Lines heard;
    };
    auto video = [](VLTMediaView& m, FakeMivoEngine& e) {
        m.loadVideoWithMivoPlayer(e.shared_from_this(), false, url("https://i.example/thumb.png"));
    };
    const platform::Rect onScreen = platform::Rect::make(10, 100, 355, 185);
    // Only a visible, tracked video whose delegate says yes plays. The frame at y 750 lies mostly
    // below the window, and the finished case hears only the engine's end.
    const Case cases[] = {
        {"visible, delegate allows", onScreen, true, video, true, {"tappedPlay 0", "willStart"}},
        {"visible, delegate refuses", onScreen, false, video, false, {}},
        {"visible, delegate does not answer", onScreen, std::nullopt, video, false, {}},
        {"mostly below the window", platform::Rect::make(10, 750, 355, 185), true, video, false, {}},
        {"finished video is only refreshed", onScreen, true,
         [&](VLTMediaView& m, FakeMivoEngine& e) {
             video(m, e);
             e.finish();
         },
         false, {"passed 30.0", "finished 30.0"}},
        {"an image is never tracked", onScreen, true,
         [&](VLTMediaView& m, FakeMivoEngine& e) {
             video(m, e);
             m.loadImageAtUrl(url("https://i.example/still.png"));
         },
         false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh delegate and engine per case keep heard lines and play state from leaking
        // between cases.
        delegate = std::make_shared<AutoPlayDelegate>();
        delegate->autoPlay = c.autoPlay;
        engine = std::make_shared<FakeMivoEngine>(30);
        auto media = place(c.frame);
        c.load(*media, *engine);
        advance(0.5);
        EXPECT_EQ(engine->isPlaying(), c.playing);
        EXPECT_EQ(delegate->heard, c.heard);
        // Removing the view deregisters it, so the next case starts with no tracked media.
        media->removeFromSuperview();
        settle();
    }
}

TEST_F(MivoMediaViewTest, LeavingTheWindowOrTheSightPausesAndComingBackStartsAgain) {
    // Autoplay is allowed, so visibility and the window alone decide whether the engine plays.
    delegate->autoPlay = true;
    auto media = place();
    media->loadVideoWithMivoPlayer(engine, false, std::nullopt);
    advance(0.5);
    ASSERT_TRUE(engine->isPlaying());

    // Moving the frame out of sight pauses through viewBecomeInvisible, and moving it back
    // restarts through viewBecomeVisible.
    media->setFrame(platform::Rect::make(10, 900, 355, 185));  // scrolled out of sight
    advance(0.5);
    EXPECT_FALSE(engine->isPlaying());
    media->setFrame(platform::Rect::make(10, 100, 355, 185));
    advance(0.5);
    EXPECT_TRUE(engine->isPlaying());

    // Removal pauses at once in didMoveToWindow, without waiting for the tracker.
    media->removeFromSuperview();  // whatever the tracker last said
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_FALSE(MivoImpressionTracker::sharedInstance().isRegistered(media.get()));
    EXPECT_TRUE(media->videoPlayer()->shouldShowControlPanel());
}

TEST_F(MivoMediaViewTest, AnImageAfterAVideoRemovesThePlayerAndPausesItsEngine) {
    delegate->autoPlay = true;
    auto media = place();
    media->loadVideoWithMivoPlayer(engine, false, url("https://i.example/thumb.png"));
    // The video load leaves exactly the image view and the player as subviews.
    ASSERT_EQ(media->subviews().size(), 2u);
    EXPECT_EQ(media->subviews()[1], media->videoPlayer());  // directly above the image view
    EXPECT_EQ(engine->attachedView(), media->videoPlayer()->videoView());
    advance(0.5);
    ASSERT_TRUE(engine->isPlaying());

    // The image load detaches and resets the player, which pauses the engine and unhooks its view.
    // Both URLs reach the loader, in order.
    media->loadImageAtUrl(url("https://i.example/still.png"));
    EXPECT_EQ(media->subviews().size(), 1u);
    EXPECT_EQ(media->videoPlayer()->superview(), nullptr);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(engine->attachedView(), nullptr);
    EXPECT_FALSE(media->videoPlayer()->isPlayStarted());
    EXPECT_FALSE(media->shouldTrackImpression());
    EXPECT_EQ(images->loads, (Lines{"https://i.example/thumb.png", "https://i.example/still.png"}));

    advance(1);  // nothing brings the old video back
    EXPECT_FALSE(engine->isPlaying());
}

TEST_F(MivoMediaViewTest, FillModeReachesTheImageAndTheEngineHeldNow) {
    struct Case {
        MivoMediaViewFillMode mode;
        platform::View::ContentMode content;
        const char* gravity;
    };
    const Case cases[] = {
        {1, platform::View::ContentMode::ScaleAspectFill, platform::video_gravity::kResizeAspectFill},
        {0, platform::View::ContentMode::ScaleAspectFit, platform::video_gravity::kResizeAspect},
        {2, platform::View::ContentMode::ScaleAspectFit, platform::video_gravity::kResizeAspect},
        {-1, platform::View::ContentMode::ScaleAspectFit, platform::video_gravity::kResizeAspect},
    };
    auto media = place();
    EXPECT_EQ(imageViewOf(*media)->contentMode(), platform::View::ContentMode::ScaleAspectFill);
    // Setting 0 before any engine is loaded cannot reach it, so the engine keeps no gravity after
    // loading.
    media->setFillMode(0);  // before any engine: nothing to reach
    media->loadVideoWithMivoPlayer(engine, false, std::nullopt);
    EXPECT_EQ(engine->videoGravity(), std::nullopt);
    // The cases include 2 and -1 to show that only 1 fills.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        media->setFillMode(c.mode);
        EXPECT_EQ(imageViewOf(*media)->contentMode(), c.content);
        EXPECT_EQ(engine->videoGravity(), c.gravity);
    }
}

TEST_F(MivoMediaViewTest, TheImageAndThePlayerFillTheViewWithItsCornerRadius) {
    auto media = place();
    media->loadVideoWithMivoPlayer(engine, false, std::nullopt);
    // Radius and frame change after loading, so layoutSubviews must carry both to each subview.
    media->layer()->cornerRadius = 6;
    media->setFrame(platform::Rect::make(0, 50, 300, 160));
    settle();
    for (const auto& view : media->subviews()) {
        EXPECT_EQ(view->frame(), platform::Rect::make(0, 0, 300, 160)) << view->className();
        EXPECT_EQ(view->layer()->cornerRadius, 6) << view->className();
        EXPECT_TRUE(view->clipsToBounds()) << view->className();
    }
}

TEST_F(MivoMediaViewTest, FullscreenModeSwapsTheOverlayButtons) {
    auto media = place();
    const auto& overlay = media->videoPlayer()->overlay();
    // Entering fullscreen shows learn-more and hides the fullscreen button; exiting reverses it.
    media->didEnterFullscreen();
    EXPECT_FALSE(overlay->learnMoreButton->isHidden());
    EXPECT_TRUE(overlay->fullscreenButton->isHidden());
    media->didExitFullscreen();
    EXPECT_TRUE(overlay->learnMoreButton->isHidden());
    EXPECT_FALSE(overlay->fullscreenButton->isHidden());
}

}  // namespace
}  // namespace velotra
