/*
 * Forwards an engine's reports to its ads manager and runs the default clock engine. While
 * running_, the clock engine's position is anchor_ plus the time since anchorTime_, capped at the
 * duration. begin and proceed re-anchor and call schedule, while halt and stop cancel the timers.
 * schedule arms a repeating position report and a one-shot end timer, both holding the engine
 * weakly.
 */
#include <velotra/platform/Media/VastAdEngine.h>

#include <velotra/platform/Media/EngineFactory.h>
#include <velotra/platform/Media/VastAdsManager.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

#include <algorithm>

namespace velotra::platform {
namespace {

Clock::MonoTime engineNow() { return Services::clock()->monotonicNow(); }

}  // namespace

VastAdEngine::~VastAdEngine() = default;

std::shared_ptr<VastAdEngine> VastAdEngine::makeDefault() { return EngineFactory<VastAdEngine>::make<ClockVastAdEngine>(); }

void VastAdEngine::setDefaultFactory(Factory factory) { EngineFactory<VastAdEngine>::install(std::move(factory)); }

// The manager is held weakly; once it is gone, the report is dropped.
void VastAdEngine::reportPosition(double seconds) {
    if (auto manager = manager_.lock()) manager->positionReported(seconds);
}

void VastAdEngine::reportEnded() {
    if (auto manager = manager_.lock()) manager->endReported();
}

void VastAdEngine::reportFailed(std::int64_t code, std::optional<std::string> message) {
    if (auto manager = manager_.lock()) manager->failureReported(VastAdError{code, std::move(message)});
}

ClockVastAdEngine::~ClockVastAdEngine() { cancelTimers(); }

void ClockVastAdEngine::cancelTimers() {
    if (ticker_) ticker_->invalidate();
    if (endTimer_) endTimer_->invalidate();
    ticker_.reset();
    endTimer_.reset();
}

// Cancelling first keeps at most one ticker and one end timer, however often schedule runs.
void ClockVastAdEngine::schedule() {
    cancelTimers();
    if (!running_) return;
    std::weak_ptr<ClockVastAdEngine> weak = std::static_pointer_cast<ClockVastAdEngine>(shared_from_this());
    ticker_ = RunLoop::main().scheduleTimer(seconds(kReportInterval), true, TimerMode::Common, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
    // The end fires after the time left: with a 15 s ad halted at 6 s, proceed schedules the end 9
    // s later.
    endTimer_ = RunLoop::main().postAfter(seconds(std::max(0.0, duration_ - anchor_)), [weak] {
        auto self = weak.lock();
        if (!self || !self->running_) return;
        // The anchor is set to the duration before the report, so position() reads exactly the
        // duration from then on.
        self->anchor_ = self->duration_;
        self->running_ = false;
        self->cancelTimers();
        self->reportEnded();
    });
}

void ClockVastAdEngine::tick() {
    if (running_) reportPosition(position());
}

void ClockVastAdEngine::begin(double duration) {
    duration_ = std::max(0.0, duration);
    anchor_ = 0;
    anchorTime_ = engineNow();
    running_ = true;
    schedule();
}

void ClockVastAdEngine::halt() {
    // The position must be read while running_ is still true; after that, position() just returns
    // anchor_.
    anchor_ = position();
    running_ = false;
    cancelTimers();
}

void ClockVastAdEngine::proceed() {
    // Re-anchoring while running would reset anchorTime_ without moving anchor_ forward, and the
    // time already played would be lost.
    if (running_) return;
    anchorTime_ = engineNow();
    running_ = true;
    schedule();
}

void ClockVastAdEngine::stop() {
    running_ = false;
    cancelTimers();
}

double ClockVastAdEngine::position() const {
    if (!running_) return anchor_;
    // Elapsed time below 0 counts as 0. With anchor 6, 2.5 s elapsed and a duration of 8, the sum
    // of 8.5 is capped to 8.
    return std::min(duration_, anchor_ + std::max(0.0, std::chrono::duration<double>(engineNow() - anchorTime_).count()));
}

}  // namespace velotra::platform
