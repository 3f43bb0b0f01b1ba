/*
 * Plays one parsed VAST ad through a state machine. Caller commands (initialize, start, pause,
 * resume, destroy) and engine reports (position, end, failure) each check the current state,
 * update it, then post the matching event. make() creates the manager and points its engine back
 * at it. Both deliver and deliverError post through RunLoop::main() with a weak pointer, so the
 * delegate hears an event on a later turn, and only if the manager still exists and is not
 * destroyed. Quartile events come from reported positions measured against the ad's duration.
 */
#include <velotra/platform/Media/VastAdsManager.h>

#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/View.h>

#include <algorithm>

namespace velotra::platform {
namespace {

// Gives each event type the name carried as VastAdEvent::typeString; "Unknown" comes back only for
// a value outside the listed enumerators.
const char* typeName(VastAdEventType type) {
    switch (type) {
        case VastAdEventType::AllAdsCompleted: return "AllAdsCompleted";
        case VastAdEventType::Complete: return "Complete";
        case VastAdEventType::FirstQuartile: return "FirstQuartile";
        case VastAdEventType::Loaded: return "Loaded";
        case VastAdEventType::Midpoint: return "Midpoint";
        case VastAdEventType::Pause: return "Pause";
        case VastAdEventType::Resume: return "Resume";
        case VastAdEventType::Started: return "Started";
        case VastAdEventType::ThirdQuartile: return "ThirdQuartile";
    }
    return "Unknown";
}

}  // namespace

VastAdsManager::VastAdsManager(VastAd ad, std::weak_ptr<View> container)
    : ad_(std::move(ad)), container_(std::move(container)), engine_(VastAdEngine::makeDefault()) {}

std::shared_ptr<VastAdsManager> VastAdsManager::make(VastAd ad, std::weak_ptr<View> container) {
    std::shared_ptr<VastAdsManager> manager(new VastAdsManager(std::move(ad), std::move(container)));
    // The engine's back-pointer can only be set once a shared_ptr owns the manager, so it is
    // assigned here rather than in the constructor.
    manager->engine_->manager_ = manager;
    return manager;
}

VastAdsManager::~VastAdsManager() {
    if (engine_) engine_->stop();
}

void VastAdsManager::initialize(const VastAdsRenderingSettings& settings) {
    // Only the first initialize from Created takes effect; a repeat, or a call after destroy, is
    // ignored and sends no second Loaded.
    if (state_ != State::Created) return;
    settings_ = settings;
    adView_ = std::make_shared<View>();
    std::weak_ptr<VastAdsManager> weak = weak_from_this();
    // The handler captures a weak pointer, so it does not own the manager, and a tap that arrives
    // after the manager is gone counts nothing.
    adView_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) ++self->adViewTaps_;
    }));
    // Without a live container the view is made but attached nowhere, and the manager still turns
    // Loaded.
    if (auto container = container_.lock()) {
        adView_->setFrame(container->bounds());
        container->addSubview(adView_);
    }
    state_ = State::Loaded;
    deliver(VastAdEventType::Loaded);
}

void VastAdsManager::start() {
    if (state_ != State::Loaded) return;
    // started_ stays true from here on, so playbackInfo asks the engine for a position only after
    // begin has been called.
    started_ = true;
    state_ = State::Playing;
    engine_->begin(ad_.durationSeconds);
    deliver(VastAdEventType::Started);
}

void VastAdsManager::pause() {
    if (state_ != State::Playing) return;
    engine_->halt();
    state_ = State::Paused;
    deliver(VastAdEventType::Pause);
}

void VastAdsManager::resume() {
    if (state_ != State::Paused) return;
    engine_->proceed();
    state_ = State::Playing;
    deliver(VastAdEventType::Resume);
}

void VastAdsManager::destroy() {
    // destroy works from any state except Destroyed and sends no event; events already queued are
    // dropped by the state check in deliver's task.
    if (state_ == State::Destroyed) return;
    engine_->stop();
    state_ = State::Destroyed;
    if (adView_) adView_->removeFromSuperview();
}

void VastAdsManager::setVolume(float volume) {
    // Out-of-range values are clamped before they are recorded: 1.5 becomes 1 and -0.2 becomes 0,
    // and the history holds the clamped value.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    volumes_.push_back(volume_);
}

VastAdPlaybackInfo VastAdsManager::playbackInfo() const {
    VastAdPlaybackInfo info;
    // Reports 0 before start; after start it reads the engine even when the ad is paused, complete
    // or failed.
    info.currentMediaTime = started_ ? engine_->position() : 0;
    info.totalMediaTime = ad_.durationSeconds;
    info.isPlaying = state_ == State::Playing;
    return info;
}

void VastAdsManager::deliver(VastAdEventType type) {
    std::weak_ptr<VastAdsManager> weak = weak_from_this();
    VastAdEvent event{type, typeName(type)};
    RunLoop::main().post([weak, event] {
        auto self = weak.lock();
        // The state is checked when the task runs, not when it was posted, so a Loaded queued
        // before destroy never reaches the delegate.
        if (!self || self->state_ == State::Destroyed) return;
        if (auto delegate = self->delegate_.lock()) delegate->adsManagerDidReceiveAdEvent(*self, event);
    });
}

void VastAdsManager::deliverError(const VastAdError& error) {
    std::weak_ptr<VastAdsManager> weak = weak_from_this();
    RunLoop::main().post([weak, error] {
        auto self = weak.lock();
        if (!self || self->state_ == State::Destroyed) return;
        if (auto delegate = self->delegate_.lock()) delegate->adsManagerDidReceiveAdError(*self, error);
    });
}

void VastAdsManager::positionReported(double seconds) {
    if (state_ != State::Playing) return;
    static constexpr VastAdEventType kQuartiles[] = {VastAdEventType::FirstQuartile, VastAdEventType::Midpoint,
                                                     VastAdEventType::ThirdQuartile};
    // One report may send several quartiles in order. For a 15 s ad, a report of 8 s passes 3.75
    // (FirstQuartile) and 7.5 (Midpoint) and stops at 11.25. quartilesSent_ stops at 3, so each
    // quartile is sent once.
    while (quartilesSent_ < 3 && seconds >= ad_.durationSeconds * (quartilesSent_ + 1) / 4)
        deliver(kQuartiles[quartilesSent_++]);
}

void VastAdsManager::endReported() {
    if (state_ != State::Playing) return;
    // Sends any quartile not yet sent before Complete, so the order holds even when the engine
    // ends without a final position report.
    positionReported(ad_.durationSeconds);
    state_ = State::Complete;
    deliver(VastAdEventType::Complete);
    deliver(VastAdEventType::AllAdsCompleted);
}

void VastAdsManager::failureReported(const VastAdError& error) {
    // A failure is taken in Created, Loaded, Playing or Paused; once the ad has ended, failed or
    // been destroyed it changes nothing.
    if (state_ == State::Destroyed || state_ == State::Complete || state_ == State::Failed) return;
    engine_->stop();
    state_ = State::Failed;
    deliverError(error);
}

}  // namespace velotra::platform
