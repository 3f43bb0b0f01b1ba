#pragma once

#include <velotra/platform/Media/VastReader.h>
#include <velotra/platform/RunLoop/Clock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velotra::testing {
class VastAdEngineTestAccess;
}

namespace velotra::platform {

class Timer;
class VastAdsManager;

/// The back end of a VAST ads manager: it plays the ad's time and reports
/// through the protected calls below. The events (loaded, started, paused,
/// resumed, quartiles, complete, all ads completed), their order and when they
/// reach the delegate are the manager's, so every engine plays alike. Main
/// thread only.
///
/// Two engines: ClockVastAdEngine, the default, which plays the ad's duration
/// on the installed clock, and a scripted engine in testing/.
class VastAdEngine : public std::enable_shared_from_this<VastAdEngine> {
public:
    using Factory = std::function<std::shared_ptr<VastAdEngine>()>;

    virtual ~VastAdEngine();

    /// The engine of a new ads manager: the installed factory's (tests install
    /// one through testing::VastAdEngineTestAccess), else ClockVastAdEngine.
    static std::shared_ptr<VastAdEngine> makeDefault();

    /// The ad starts from 0; `duration` in seconds.
    virtual void begin(double duration) = 0;
    virtual void halt() = 0;
    virtual void proceed() = 0;
    /// The manager is destroyed: stop and report nothing more.
    virtual void stop() = 0;
    /// The ad's position in seconds.
    virtual double position() const = 0;

protected:
    /// The ad's position moved (the manager derives the quartiles from it).
    void reportPosition(double seconds);
    /// The ad played to its end.
    void reportEnded();
    /// The ad cannot go on.
    void reportFailed(std::int64_t code, std::optional<std::string> message);

private:
    friend class VastAdsManager;
    friend class testing::VastAdEngineTestAccess;
    /// Installs the factory new ads managers take their engine from; an empty
    /// one puts the default back.
    static void setDefaultFactory(Factory factory);

    std::weak_ptr<VastAdsManager> manager_;
};

/// The default engine: the position advances on the installed clock while
/// the ad plays, reported every 0.25 s (common mode) and at the end.
class ClockVastAdEngine : public VastAdEngine {
public:
    static constexpr double kReportInterval = 0.25;

    ~ClockVastAdEngine() override;

    void begin(double duration) override;
    void halt() override;
    void proceed() override;
    void stop() override;
    double position() const override;

private:
    void schedule();
    void cancelTimers();
    void tick();

    double duration_ = 0;
    double anchor_ = 0;
    Clock::MonoTime anchorTime_{};  // when the position was anchor_
    bool running_ = false;
    std::shared_ptr<Timer> ticker_;
    std::shared_ptr<Timer> endTimer_;
};

}  // namespace velotra::platform
