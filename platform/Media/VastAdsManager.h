#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Media/VastReader.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

class GestureRecognizer;
class VastAdEngine;
class VastAdsManager;
class View;

/// An ads error: a code and, when the failure has one, a message.
struct VELOTRAPLATFORM_EXPORT VastAdError {
    std::int64_t code = 0;
    std::optional<std::string> message;
};

/// Ad event types (the numbers are this stand-in's).
enum class VastAdEventType : int {
    AllAdsCompleted = 6,
    Complete = 8,
    FirstQuartile = 9,
    Loaded = 13,
    Midpoint = 14,
    Pause = 15,
    Resume = 17,
    Started = 19,
    ThirdQuartile = 21,
};

struct VELOTRAPLATFORM_EXPORT VastAdEvent {
    VastAdEventType type;
    /// The type's name ("Started", "Complete", ...).
    std::string typeString;
};

struct VELOTRAPLATFORM_EXPORT VastAdsRenderingSettings {
    /// Whether the ads manager's own controls are off.
    bool disableUi = false;
    /// The controls it may show (names); recorded.
    std::vector<std::string> uiElements;
};

struct VELOTRAPLATFORM_EXPORT VastAdPlaybackInfo {
    double currentMediaTime = 0;
    double totalMediaTime = 0;
    bool isPlaying = false;
};

/// What an ads manager tells its delegate (held weakly), on the main thread.
class VELOTRAPLATFORM_EXPORT VastAdsManagerDelegate {
public:
    virtual ~VastAdsManagerDelegate() = default;
    virtual void adsManagerDidReceiveAdEvent(VastAdsManager& manager, const VastAdEvent& event) = 0;
    virtual void adsManagerDidReceiveAdError(VastAdsManager& manager, const VastAdError& error) = 0;
};

/// Plays one loaded VAST ad, in states: created, loaded (after initialize),
/// playing, paused, complete, failed, destroyed. A command that does not fit
/// the state is ignored. Every event and error reaches the delegate on a
/// later main-queue turn, never inside the call that caused it, and nothing
/// reaches it once the manager is destroyed. initialize() puts the ad's own
/// view (with a tap recogniser that counts taps) into the display container.
/// Everything the kit handed over stays visible: settings, volumes, the ad.
/// Main thread only; made by VastAdsLoader.
class VELOTRAPLATFORM_EXPORT VastAdsManager : public std::enable_shared_from_this<VastAdsManager> {
public:
    enum class State { Created, Loaded, Playing, Paused, Complete, Failed, Destroyed };

    ~VastAdsManager();

    void setDelegate(std::weak_ptr<VastAdsManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    /// `initializeWithAdsRenderingSettings:` — then the loaded event.
    void initialize(const VastAdsRenderingSettings& settings);
    void start();
    void pause();
    void resume();
    void destroy();
    /// 0 to 1; recorded, and kept across states.
    void setVolume(float volume);
    float volume() const { return volume_; }

    VastAdPlaybackInfo playbackInfo() const;

    // MARK: What the kit handed over

    State state() const { return state_; }
    const VastAd& ad() const { return ad_; }
    const std::optional<VastAdsRenderingSettings>& settings() const { return settings_; }
    /// Every setVolume, in order.
    const std::vector<float>& volumeHistory() const { return volumes_; }
    /// The ad's own view in the container (null before initialize).
    const std::shared_ptr<View>& adView() const { return adView_; }
    /// Taps that reached the ad's own recogniser.
    int adViewTapCount() const { return adViewTaps_; }
    const std::shared_ptr<VastAdEngine>& engine() const { return engine_; }

private:
    friend class VastAdsLoader;
    friend class VastAdEngine;
    VastAdsManager(VastAd ad, std::weak_ptr<View> container);
    static std::shared_ptr<VastAdsManager> make(VastAd ad, std::weak_ptr<View> container);
    void deliver(VastAdEventType type);
    void deliverError(const VastAdError& error);
    void positionReported(double seconds);
    void endReported();
    void failureReported(const VastAdError& error);

    VastAd ad_;
    std::weak_ptr<View> container_;
    std::shared_ptr<VastAdEngine> engine_;
    std::weak_ptr<VastAdsManagerDelegate> delegate_;
    State state_ = State::Created;
    bool initialized_ = false;
    bool started_ = false;
    int quartilesSent_ = 0;
    float volume_ = 1;
    std::vector<float> volumes_;
    std::optional<VastAdsRenderingSettings> settings_;
    std::shared_ptr<View> adView_;
    int adViewTaps_ = 0;
};

}  // namespace velotra::platform
