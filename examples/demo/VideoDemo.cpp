// Video ads as a host shows them: a native ad view around a media view, a
// delegate for the reward and one for the video, and a user who taps play
// when the video waits for it.
#include "VideoDemo.h"

#include "DemoLoop.h"

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerOverlay.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace velotra::demo {

namespace {

using ::demo::runUntil;

// The host's delegates: print what they hear, with the player's clock where
// it tells something (the reward request follows the passed minimum).
class VideoHost : public VLTNativeAdViewDelegate, public VLTNativeAdViewVideoDelegate {
public:
    // Keeps the player so each callback can print the player's current play time at the moment it
    // fires.
    explicit VideoHost(std::shared_ptr<MivoVideoPlayer> player) : player_(std::move(player)) {}

    // The play time recorded here fills `passedAt`, which playOne requires to be set before the
    // road can pass.
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        std::printf("  [host] minimum play time passed at %.1f s: claiming the video reward\n",
                    player_->currentPlayTime());
        passedAt = player_->currentPlayTime();
        std::fflush(stdout);
    }
    // Stores the reward result. playOne waits for a result and for `finished`, then compares the
    // result with VLTRewardResultSuccess.
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&,
                                       VLTRewardResult result) override {
        std::printf("  [host] video reward result %d\n", static_cast<int>(result));
        this->result = result;
        std::fflush(stdout);
    }
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        std::printf("  [host] participated\n");
        std::fflush(stdout);
    }
    void VLTNativeAdViewWillStartPlayingVideo(VLTNativeAdView&) override {
        std::printf("  [host] video starts\n");
        std::fflush(stdout);
    }
    // Sets `finished`, one of the two conditions that end playOne's wait for the video.
    void VLTNativeAdViewDidFinishPlayingVideoAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        std::printf("  [host] video finished at %.1f s\n", player_->currentPlayTime());
        finished = true;
        std::fflush(stdout);
    }

    // These fields are written by the delegate callbacks and read by playOne after it polls the
    // run loop. `finished` and `result` end the wait, while `passedAt` and `result` decide the
    // verdict.
    bool finished = false;
    std::optional<double> passedAt;
    std::optional<VLTRewardResult> result;

private:
    std::shared_ptr<MivoVideoPlayer> player_;
};

// Returns the first ad whose creative has the given type, or null when none has it. playOne turns
// a null into a failed road.
std::shared_ptr<VLTAd> firstOfType(const std::vector<std::shared_ptr<VLTAd>>& ads, VLTCreativeType type) {
    for (const auto& ad : ads)
        if (ad->creative()->type() == type) return ad;
    return nullptr;
}

// Plays one ad in a window of its own. The ad view and the media view are both width by width
// times VLTMediaViewAspectRatio, and the media view sits at the ad view's origin. The host is
// attached as both delegates before setAd, so any callback set off by setting the ad has a
// receiver.
bool playOne(const char* kind, const std::shared_ptr<VLTAd>& ad) {
    if (!ad) {
        std::printf("  no loaded %s ad\n", kind);
        return ::demo::expect(false, "no video ad of each kind was loaded");
    }
    std::printf("  %s ad %s \"%s\"\n", kind, ad->identifier().c_str(), ad->creative()->title().value_or("").c_str());
    std::fflush(stdout);

    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 812});
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    const double width = 343;
    auto adView = VLTNativeAdView::create(platform::Rect{16, 120, width, width * VLTMediaViewAspectRatio});
    auto media = VLTMediaView::create(platform::Rect{0, 0, width, width * VLTMediaViewAspectRatio});
    adView->addSubview(media);
    adView->setMediaView(media);
    auto player = media->videoPlayer();
    auto host = std::make_shared<VideoHost>(player);
    adView->setDelegate(host);
    adView->setVideoDelegate(host);
    adView->setAd(ad);
    root->view()->addSubview(adView);

    // The engine arrives on a later turn; a video that autoplay leaves paused
    // shows its controls, and the user taps play.
    bool ok = runUntil([&] { return player->mivoPlayer() && (player->isPlaying() || !player->overlay()->isHidden()); }, 5.0);
    // When the wait ended with the overlay showing but nothing playing, the play button is tapped
    // at its centre. The point is converted into window coordinates, so the tap goes through the
    // window the way a user's would.
    if (ok && !player->isPlaying()) {
        const auto& play = player->overlay()->playButton;
        std::printf("  the video waits: tapping play\n");
        std::fflush(stdout);
        window->tap(play->convertPointTo(platform::Point{play->bounds().midX(), play->bounds().midY()}, window.get()));
    }
    // If the first wait already failed, && skips the second wait.
    ok = ok && runUntil([&] { return host->finished && host->result.has_value(); }, 10.0);
    std::printf("  duration %.1f s, minimum play time %.1f s, passed %s, finished %s, reward result %s\n",
                player->videoLength(), player->minimumPlayTime(), host->passedAt ? "yes" : "no",
                ::demo::yesNo(host->finished), host->result ? std::to_string(*host->result).c_str() : "(none)");
    std::fflush(stdout);
    adView->removeFromSuperview();
    // The road needs three things in turn: the video played to its end, the minimum play time was
    // passed, and the reward result was success.
    return ::demo::expect(ok, "the video did not play to its end") &&
           ::demo::expect(host->passedAt.has_value(), "the video did not pass its minimum play time") &&
           ::demo::expect(host->result == VLTRewardResultSuccess, "the video reward was not granted");
}

}  // namespace

// Plays the first VAST ad and then the first URL video ad. Both run even when the first fails.
bool runVideoRoad(const std::vector<std::shared_ptr<VLTAd>>& ads) {
    std::printf("Video ads\n");
    const bool vastOk = playOne("VAST", firstOfType(ads, VLTCreativeTypeVast));
    const bool urlOk = playOne("URL video", firstOfType(ads, VLTCreativeTypeVideo));
    return vastOk && urlOk;
}

}  // namespace velotra::demo
