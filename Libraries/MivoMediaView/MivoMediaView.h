#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTrackableView.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoPlayerProtocol.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {
class ImageView;
}

namespace velotra {

/// How a media view fills its area: 1 is aspect fill (cropped); every other
/// value is aspect fit (letterboxed).
using MivoMediaViewFillMode = std::int32_t;
inline constexpr MivoMediaViewFillMode MivoMediaViewFillModeAspectFit = 0;
inline constexpr MivoMediaViewFillMode MivoMediaViewFillModeAspectFill = 1;

/// The media area of a native ad: a still image, or a video player stacked
/// over the image view, which shows the video's thumbnail until the picture
/// covers it.
///
/// Trust: the URLs and VAST documents are the ad server's; the image loader
/// takes only http and https, and a VAST document is read by the VAST
/// engine without fetching anything.
///
/// Main thread only. While it is in a window the view is registered with
/// the shared MivoImpressionTracker (which holds it until it leaves): a
/// video starts by itself when it comes into sight and its player's delegate
/// answers MivoVideoPlayerShouldAutoPlay yes (a finished video is only
/// refreshed), and pauses when it goes out of sight or the view leaves its
/// window. While another view's player shows the video (the fullscreen
/// screen's), this view's sight and window govern nothing: the showing
/// view's do, until the picture comes back. An image is never tracked.
///
/// Lifetime: the view owns its image view and its one video player for its
/// whole life; engines come and go inside the player. Every load starts by
/// taking the player out (it is reset, which pauses its engine, and the
/// engine's picture leaves it), so loading an image after a video leaves no
/// video running behind it.
///
/// Made in two phases: create() makes the view and runs the virtual
/// initialize(); a subclass extends initialize().
class VELOTRANATIVE_EXPORT MivoMediaView : public platform::View, public MivoImpressionTrackableView {
public:
    /// `initWithFrame:`
    static std::shared_ptr<MivoMediaView> create(platform::Rect frame = {});
    explicit MivoMediaView(platform::Rect frame = {});
    ~MivoMediaView() override;

    /// Builds the image view (aspect fill, clipping, always the first
    /// subview) and the video player (clipping, not yet added). Once.
    virtual void initialize();

    /// The player; a subview only while a video is loaded.
    const std::shared_ptr<MivoVideoPlayer>& videoPlayer() const { return videoPlayer_; }

    /// `fillMode`: 0 at creation, and not applied until set (the image view
    /// fills and an engine keeps its own gravity).
    MivoMediaViewFillMode fillMode() const { return fillMode_; }
    /// `setFillMode:` - the image view and the engine the player holds now
    /// take it; an engine loaded later keeps its own default.
    void setFillMode(MivoMediaViewFillMode fillMode);

    // MARK: Loading (each starts with the image step)

    /// `loadImageAtUrl:` - the player leaves (reset, its picture detached),
    /// then the image loads into the image view; nil loads nothing.
    void loadImageAtUrl(const std::optional<platform::URL>& url);
    /// `loadVideoAtUrl:autoPlay:thumbnailImageUrl:fromSecond:mute:` - the video of
    /// `url` in the player, its thumbnail shown until it plays, from `fromSecond`.
    void loadVideoAtUrl(const platform::URL& url, bool autoPlay, const std::optional<platform::URL>& thumbnailImageUrl,
                        double fromSecond, bool mute);
    /// `loadVideoAtVastTag:autoPlay:thumbnailImageUrl:fromSecond:mute:` - a
    /// VAST video always starts at its beginning.
    void loadVideoAtVastTag(const std::string& tag, bool autoPlay,
                            const std::optional<platform::URL>& thumbnailImageUrl, double fromSecond, bool mute);
    /// `loadVideoWithMivoPlayer:autoPlay:thumbnailImageUrl:` - an engine that
    /// already exists moves in without a reload (inline to fullscreen and back).
    void loadVideoWithMivoPlayer(const std::shared_ptr<MivoPlayerProtocol>& engine, bool autoPlay,
                                 const std::optional<platform::URL>& thumbnailImageUrl);

    /// The overlay swaps its fullscreen button for its learn-more button, and back.
    void didEnterFullscreen();
    void didExitFullscreen();

    // MARK: MivoImpressionTrackableView

    /// Whether a video is loaded (the last load was a video).
    bool shouldTrackImpression() override { return isVideo_; }
    /// Impressions are counted by the enclosing ad view.
    void viewDidImpressed() override {}
    void viewBecomeVisible() override;
    void viewBecomeInvisible() override;

    // MARK: View

    /// The image view and the player (pinned to the edges, so they fill the
    /// bounds) take the view's layer corner radius.
    void layoutSubviews() override;
    void didMoveToWindow() override;
    std::string className() const override { return "MivoMediaView"; }

private:
    void attachVideoView();
    void detachVideoView();

    std::shared_ptr<platform::ImageView> imageView_;
    std::shared_ptr<MivoVideoPlayer> videoPlayer_;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> playerPins_;  // while the player is attached
    bool isVideo_ = false;
    bool initialized_ = false;
    MivoMediaViewFillMode fillMode_ = 0;
};

}  // namespace velotra
