#pragma once

#include <velotra/Libraries/MivoVideoPlayer/MivoPlayerProtocol.h>
#include <velotra/platform/Media/VastAdsLoader.h>
#include <velotra/platform/Media/VastAdsManager.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velotra::platform {
class ViewController;
}

namespace velotra {

/// The playback engine for a VAST document, through the platform's VAST ads
/// loader and manager.
///
/// The document it is given comes from the ad server: before the ads loader
/// sees it, its click-through, skip offset and skip tracking are removed
/// (mivo_vast::removeUiRelatedTags), the manager's own controls are off, and
/// the ad's own gesture recognisers are stripped when it starts, so the ad
/// can be neither clicked nor skipped inside the player; clicks stay with the
/// kit's own controls.
///
/// Main thread only. Made with playerWithTag, it loads on a later main-queue
/// turn; a document longer than VastAdsLoader::kReadOnMainThreadBytes is
/// rewritten on the background queue first (tag() is empty until then); one
/// over VastReader::kMaxDocumentBytes is refused by its size, never copied,
/// and fails to load with the reader's error, as does one nested deeper than
/// VastReader::kMaxDepth. The player keeps the one rewritten document, which
/// every load and replay shares with its loader. A play before the ad has
/// loaded starts it once loaded; a pause before then cancels that start.
/// Once started, play resumes. It is finished from the complete (or
/// all-ads-completed) event until a new ad loads or starts; on complete it
/// destroys its manager and posts MivoPlayerDidFinishPlayingNotification with
/// itself. An error from loading or playback is kept until the next load.
/// Seeks and gravity are ignored: a VAST video always starts at its
/// beginning. The engine holds its loader, manager, controller and document
/// until it is released.
class MivoImaPlayer : public MivoPlayerProtocol,
                                           public platform::VastAdsLoaderDelegate,
                                           public platform::VastAdsManagerDelegate,
                                           public std::enable_shared_from_this<MivoImaPlayer> {
public:
    /// The domain of error().
    static constexpr const char* kErrorDomain = "MivoImaPlayer";

    /// `playerWithTag:` (`initWithTag:`): a player of the VAST document `tag`,
    /// its UI-related elements removed first (removeUiRelatedTag).
    ///
    /// The player takes the text it is given by move and rewrites it in place:
    /// the document it keeps (tag()) is the caller's own buffer, never copied,
    /// and a long one is moved whole to the background queue. A document over
    /// VastReader::kMaxDocumentBytes is refused by its size and left with the
    /// caller, untouched.
    static std::shared_ptr<MivoImaPlayer> playerWithTag(std::string&& tag);
    /// For a text the caller keeps: a document the player will read is copied
    /// once, on the calling thread (a memory copy of its length); one over the
    /// bound is refused by its size, never copied.
    static std::shared_ptr<MivoImaPlayer> playerWithTag(std::string_view tag);
    static std::shared_ptr<MivoImaPlayer> playerWithTag(const char* tag) {
        return playerWithTag(std::string_view(tag));
    }

    /// `removeUiRelatedTag:` - the rewrite of mivo_vast::removeUiRelatedTags.
    static std::string removeUiRelatedTag(std::string_view tag);
    /// `removeGestureRecognizersFromRootView:` - every recogniser of the view
    /// and of its subviews, depth first.
    static void removeGestureRecognizersFromRootView(const std::shared_ptr<platform::View>& view);

    void play() override;
    void pause() override;
    void replay() override;
    bool isPlaying() const override;
    bool isFinished() const override;
    platform::MediaTime currentTime() const override;
    void seekToTime(platform::MediaTime) override {}
    void seekToTime(platform::MediaTime, platform::MediaTime, platform::MediaTime) override {}
    void attachView(const std::shared_ptr<platform::View>& view) override;
    void detachView() override;
    std::shared_ptr<platform::View> attachedView() const override;
    bool muted() const override { return volume_ == 0.0f; }
    void setMuted(bool muted) override;
    platform::MediaTime duration() const override;
    /// Domain "MivoImaPlayer", the ads error's code, and user info "message"
    /// with its message when it has one.
    std::optional<platform::Error> error() const override;
    std::optional<std::string> videoGravity() const override { return std::nullopt; }
    void setVideoGravity(const std::string&) override {}

    // MARK: Ads loader and manager delegate

    void adsLoaderLoadedAds(platform::VastAdsLoader& loader, const std::shared_ptr<platform::VastAdsManager>& manager) override;
    void adsLoaderFailed(platform::VastAdsLoader& loader, const platform::VastAdError& error) override;
    void adsManagerDidReceiveAdEvent(platform::VastAdsManager& manager, const platform::VastAdEvent& event) override;
    void adsManagerDidReceiveAdError(platform::VastAdsManager& manager, const platform::VastAdError& error) override;

    // MARK: What it holds

    /// The rewritten document (empty while a long one is rewritten, and for a refused one).
    const std::string& tag() const;
    const std::shared_ptr<platform::VastAdsLoader>& adsLoader() const { return adsLoader_; }
    /// Null until the ads have loaded.
    const std::shared_ptr<platform::VastAdsManager>& adsManager() const { return adsManager_; }
    /// Null until built on the main queue.
    const std::shared_ptr<platform::ViewController>& adViewController() const { return adViewController_; }
    const std::optional<platform::VastAdEvent>& latestEvent() const { return latestEvent_; }
    float volume() const { return volume_; }

private:
    MivoImaPlayer();
    // A player whose loader answers it.
    static std::shared_ptr<MivoImaPlayer> make();
    // A player of a document over the reader's bound: it keeps only the
    // reader's error, which its load reports.
    static std::shared_ptr<MivoImaPlayer> refusedBySize(std::string_view tag);
    // The first load of a made player: builds the ad's view and loads, at
    // once or on a later main-queue turn.
    void beginLoading();
    void beginLoadingLater();
    void initPlayerView();
    void load();

    std::shared_ptr<platform::VastAdsLoader> adsLoader_;
    std::shared_ptr<platform::VastAdsManager> adsManager_;
    std::optional<platform::VastAdError> error_;
    std::optional<platform::VastAdEvent> latestEvent_;
    std::shared_ptr<const std::string> tag_;
    std::optional<platform::VastAdError> refusal_;  // a document over the reader's bound
    bool tagReady_ = true;  // false while a long document is rewritten in the background
    std::shared_ptr<platform::ViewController> adViewController_;
    bool shouldPlayAfterLoad_ = false;
    bool replay_ = false;
    bool loaded_ = false;    // the current ad has loaded
    bool started_ = false;   // the current ad was started
    bool finished_ = false;  // complete or all completed, until the next load or start
    float volume_ = 0.0f;
};

}  // namespace velotra
