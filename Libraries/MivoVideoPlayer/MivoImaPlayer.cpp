/*
 * Plays a VAST document through the platform VAST ads loader and manager, behind
 * MivoPlayerProtocol. Creation first rewrites the document to drop UI-related elements: a short
 * one is rewritten on the calling thread, a long one on the background queue. It then starts the
 * first load on a main-queue turn, and a document over the reader's bound becomes a stored refusal
 * instead. load asks the loader for ads, and the loader's callback installs a manager whose events
 * set the loaded, started and finished flags that play, pause and replay read. Completion destroys
 * the manager and posts the finish; errors from the loader or manager are kept and reported under
 * kErrorDomain.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoImaPlayer.h>

#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/Media/VastReader.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>

namespace velotra {

namespace {
// The timescale given to fromSeconds for current time and duration.
constexpr std::int32_t kTimescale = 1000000;
}  // namespace

using platform::VastAdEventType;

// The size check comes before the std::string copy, so an oversize view is refused without copying
// it.
std::shared_ptr<MivoImaPlayer> MivoImaPlayer::playerWithTag(std::string_view tag) {
    // Only a document the player reads needs a text of its own.
    if (tag.size() > platform::VastReader::kMaxDocumentBytes) return refusedBySize(tag);
    return playerWithTag(std::string(tag));
}

// A document that gets here is taken by move and rewritten in place, so the buffer the player
// keeps is the caller's own.
std::shared_ptr<MivoImaPlayer> MivoImaPlayer::playerWithTag(std::string&& tag) {
    if (tag.size() > platform::VastReader::kMaxDocumentBytes) return refusedBySize(tag);
    auto engine = make();
    // A short document is rewritten on the calling thread. Its load is still deferred to a
    // main-queue turn, so play or setMuted called right after creation are recorded before loading
    // begins.
    if (tag.size() <= platform::VastAdsLoader::kReadOnMainThreadBytes) {
        mivo_vast::removeUiRelatedTagsInPlace(tag);
        engine->tag_ = std::make_shared<const std::string>(std::move(tag));
        engine->beginLoadingLater();
        return engine;
    }
    // A long document moves whole to the background queue and is rewritten
    // there, so that it does not hold up the main thread; the same buffer
    // comes back as the player's one document.
    engine->tagReady_ = false;
    std::weak_ptr<MivoImaPlayer> weak = engine;
    platform::BackgroundQueue::shared().post([weak, document = std::move(tag)]() mutable {
        mivo_vast::removeUiRelatedTagsInPlace(document);
        auto rewritten = std::make_shared<const std::string>(std::move(document));
        platform::RunLoop::main().post([weak, rewritten = std::move(rewritten)]() mutable {
            // The engine may have been released while the rewrite ran; then the result is dropped.
            auto self = weak.lock();
            if (!self) return;
            self->tag_ = std::move(rewritten);
            self->tagReady_ = true;
            self->beginLoading();
        });
    });
    return engine;
}

std::shared_ptr<MivoImaPlayer> MivoImaPlayer::refusedBySize(std::string_view tag) {
    auto engine = make();
    // The reader's result is used only for its error code and message; load reports them later as
    // error_.
    const auto refused = platform::VastReader::read(tag);  // answers from the size alone
    engine->refusal_ = platform::VastAdError{refused.error->code, refused.error->message};
    engine->beginLoadingLater();
    return engine;
}

std::shared_ptr<MivoImaPlayer> MivoImaPlayer::make() {
    std::shared_ptr<MivoImaPlayer> engine(new MivoImaPlayer());
    // The delegate is set only once the engine is held by a shared_ptr, since a weak_ptr cannot be
    // taken earlier. Being weak, it does not let the loader keep the engine alive.
    engine->adsLoader_->setDelegate(std::weak_ptr<platform::VastAdsLoaderDelegate>(engine));
    return engine;
}

MivoImaPlayer::MivoImaPlayer() : adsLoader_(std::make_shared<platform::VastAdsLoader>()) {}

void MivoImaPlayer::beginLoading() {
    initPlayerView();
    load();
}

void MivoImaPlayer::beginLoadingLater() {
    // weak_from_this, so a task still queued for an engine that was released does nothing.
    platform::RunLoop::main().post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->beginLoading();
    });
}

const std::string& MivoImaPlayer::tag() const {
    // A static empty string keeps the returned reference valid while there is no document.
    static const std::string kNone;
    return tag_ ? *tag_ : kNone;
}

std::string MivoImaPlayer::removeUiRelatedTag(std::string_view tag) { return mivo_vast::removeUiRelatedTags(tag); }

void MivoImaPlayer::removeGestureRecognizersFromRootView(const std::shared_ptr<platform::View>& view) {
    if (!view) return;
    // auto copies the list, so removing recognisers does not change the container being walked;
    // the same copy is made for the subviews before recursing.
    const auto recognizers = view->gestureRecognizers();
    for (const auto& recognizer : recognizers) view->removeGestureRecognizer(recognizer);
    const auto subviews = view->subviews();
    for (const auto& subview : subviews) removeGestureRecognizersFromRootView(subview);
}

void MivoImaPlayer::initPlayerView() {
    // Each call makes a new controller and replaces the previous one. beginLoading calls it every
    // time, while load and attachView build one only when none exists.
    adViewController_ = std::make_shared<platform::ViewController>();
    adViewController_->view()->setTranslatesAutoresizingMaskIntoConstraints(false);
}

// Each load clears the previous error and the loaded flag, then either reports the refusal or
// requests ads with the shared document. The loader's answer arrives in adsLoaderLoadedAds or
// adsLoaderFailed.
void MivoImaPlayer::load() {
    if (!tagReady_) return;  // the first load follows the rewrite
    if (!adViewController_) initPlayerView();
    error_.reset();
    loaded_ = false;
    if (refusal_) {  // refused by its size when made: there is no document to read
        error_ = refusal_;
        return;
    }
    auto container = std::make_shared<platform::VastAdDisplayContainer>(adViewController_->view(), adViewController_);
    // Every load (a replay too) shares the one rewritten document.
    adsLoader_->requestAds(platform::VastAdsRequest{tag_, container});
}

void MivoImaPlayer::play() {
    // Until the ad has loaded only the wish to play is kept (a pause drops it).
    shouldPlayAfterLoad_ = !loaded_;
    if (!adsManager_ || !loaded_) return;
    // started_ decides between resume and start, not the current time, so a pause at 0 followed by
    // play still resumes.
    if (started_) {
        adsManager_->resume();
    } else {
        started_ = true;
        adsManager_->start();
    }
}

void MivoImaPlayer::pause() {
    // Also drops a pending replay, so an ad that loads after a pause stays paused.
    shouldPlayAfterLoad_ = false;
    replay_ = false;
    if (adsManager_) adsManager_->pause();
}

void MivoImaPlayer::replay() {
    // load leaves finished_ as it was; it is cleared only when the new ad's Loaded or Started
    // event arrives, and replay_ makes that Loaded event start playback.
    load();
    replay_ = true;
}

bool MivoImaPlayer::isPlaying() const { return adsManager_ && adsManager_->playbackInfo().isPlaying; }

bool MivoImaPlayer::isFinished() const { return finished_; }

platform::MediaTime MivoImaPlayer::currentTime() const {
    // Zero when no manager exists yet.
    const double seconds = adsManager_ ? adsManager_->playbackInfo().currentMediaTime : 0;
    return platform::MediaTime::fromSeconds(seconds, kTimescale);
}

platform::MediaTime MivoImaPlayer::duration() const {
    const double seconds = adsManager_ ? adsManager_->playbackInfo().totalMediaTime : 0;
    return platform::MediaTime::fromSeconds(seconds, kTimescale);
}

void MivoImaPlayer::setMuted(bool muted) {
    // volume_ starts at 0, so a new player reports muted. The value is kept and applied again on
    // the Started and Resume events.
    volume_ = muted ? 0.0f : 1.0f;
    if (adsManager_) adsManager_->setVolume(volume_);
}

std::optional<platform::Error> MivoImaPlayer::error() const {
    if (!error_) return std::nullopt;
    // The code carries over as is. The message fills the error text, and it is added as the
    // "message" user info only when the ads error has one.
    platform::Error error(kErrorDomain, error_->code, error_->message.value_or(""));
    if (error_->message) error.userInfo["message"] = *error_->message;
    return error;
}

void MivoImaPlayer::attachView(const std::shared_ptr<platform::View>& view) {
    if (!adViewController_) initPlayerView();
    auto adView = adViewController_->view();
    adView->removeFromSuperview();
    if (!view) return;
    view->addSubview(adView);
    platform::LayoutConstraint::pinEdges(adView, view);
}

void MivoImaPlayer::detachView() {
    if (adViewController_) adViewController_->view()->removeFromSuperview();
}

std::shared_ptr<platform::View> MivoImaPlayer::attachedView() const {
    // isViewLoaded is checked first, so asking for the attached view does not make the controller
    // load its view.
    return adViewController_ && adViewController_->isViewLoaded() ? adViewController_->view()->superview() : nullptr;
}

void MivoImaPlayer::adsLoaderLoadedAds(platform::VastAdsLoader&, const std::shared_ptr<platform::VastAdsManager>& manager) {
    // A previous manager is destroyed before it is replaced. Any late events it sends are ignored
    // by the identity check in adsManagerDidReceiveAdEvent.
    if (adsManager_) adsManager_->destroy();
    adsManager_ = manager;
    // The new ad is neither loaded nor started until its own events arrive.
    loaded_ = false;
    started_ = false;
    adsManager_->setDelegate(std::weak_ptr<platform::VastAdsManagerDelegate>(shared_from_this()));
    // These settings turn disableUi on with an empty uiElements list, so the manager shows no
    // controls of its own.
    adsManager_->initialize(platform::VastAdsRenderingSettings{true, {}});
}

void MivoImaPlayer::adsLoaderFailed(platform::VastAdsLoader&, const platform::VastAdError& error) { error_ = error; }

void MivoImaPlayer::adsManagerDidReceiveAdError(platform::VastAdsManager&, const platform::VastAdError& error) {
    error_ = error;
}

void MivoImaPlayer::adsManagerDidReceiveAdEvent(platform::VastAdsManager& manager, const platform::VastAdEvent& event) {
    // Events from any manager other than the current one are ignored.
    if (&manager != adsManager_.get()) return;  // a replaced manager's late event
    latestEvent_ = event;
    VLTLogAlways("IMA - " + event.typeString);
    switch (event.type) {
        case VastAdEventType::Started:
            // Removing the gesture recognisers at start strips those the ad view has by then; the
            // volume is applied here because setMuted may have run before this manager existed.
            started_ = true;
            finished_ = false;
            if (adViewController_) removeGestureRecognizersFromRootView(adViewController_->view());
            manager.setVolume(volume_);
            break;
        case VastAdEventType::Resume:
            manager.setVolume(volume_);
            if (adViewController_) {
                auto adView = adViewController_->view();
                // The ad view is pinned to its holder's edges: a layout pass
                // of the holder gives it the holder's bounds again.
                platform::View::animate(0, [adView] {
                    if (auto superview = adView->superview()) {
                        superview->setNeedsLayout();
                        superview->layoutIfNeeded();
                    }
                });
            }
            break;
        case VastAdEventType::Loaded:
            // A replay takes precedence over a kept play wish, and each one is cleared before
            // play. Because loaded_ is now true and started_ was reset when the manager arrived,
            // play calls start.
            loaded_ = true;
            finished_ = false;
            if (replay_) {
                replay_ = false;
                play();
            } else if (shouldPlayAfterLoad_) {
                shouldPlayAfterLoad_ = false;
                play();
            }
            break;
        case VastAdEventType::Complete:
            finished_ = true;
            // The manager is destroyed before the notification goes out. finished_ stays true
            // until a later ad loads or starts.
            manager.destroy();
            platform::NotificationCenter::defaultCenter().post(
                MivoPlayerDidFinishPlayingNotification, std::static_pointer_cast<MivoPlayerProtocol>(shared_from_this()));
            break;
        case VastAdEventType::AllAdsCompleted:
            // Marks the player finished, but neither destroys the manager nor posts a
            // notification.
            finished_ = true;
            break;
        default:
            break;
    }
}

}  // namespace velotra
