/*
 * A video view that plays one engine at a time, draws a tap-toggled control overlay over the
 * engine's picture, and shows a finished panel with replay and learn-more buttons. Loads either
 * build an engine on a background queue or take one directly; both hand it over on the main queue
 * through a generation check, so only the newest load installs its engine. A repeating timer calls
 * syncUI and checks whether the minimum play time has passed. A resume notification pauses every
 * player holding another engine. The player must come from create(), because initialize() calls
 * shared_from_this().
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>

#include <velotra/Libraries/MivoVideoPlayer/MivoAVPlayer.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerDefaultOverlay.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoImaPlayer.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/Visibility.h>
#include <velotra/platform/UI/Window.h>

#include <initializer_list>
#include <utility>

namespace velotra {

namespace {

// Period of the repeating timer in seconds; overlay time, buttons and the minimum-play check can
// lag the engine by up to this much.
constexpr double kTimerInterval = 0.5;
// Timescale for every seek target and tolerance this file builds from seconds.
constexpr std::int32_t kSeekTimescale = 10000;
// Background of both the default overlay and the finished panel.
const platform::Color kHalfBlack{0, 0, 0, 0.5};
constexpr platform::Size kPanelButtonSize{130, 40};
// Split evenly around the panel's vertical centre, 5 points above and 5 below.
constexpr double kPanelButtonGap = 10;

// Builds one finished-panel button with an image and a localized title; the frame only sets its
// initial size, because initialize() then sizes and places it with constraints.
std::shared_ptr<platform::Button> makePanelButton(const std::string& image, const std::string& titleKey) {
    auto button = std::make_shared<platform::Button>(platform::Rect{{}, kPanelButtonSize});
    button->setImage(MivoResource::imageWithName(image), platform::ControlState::Normal);
    button->setTitle(MivoResource::localizedString(titleKey), platform::ControlState::Normal);
    button->setTitleEdgeInsets(platform::EdgeInsets{0, 7, 0, 0});
    auto title = button->titleLabel();
    title->setAdjustsFontSizeToFitWidth(true);
    title->setTextColor(platform::Color{0.1, 0.1, 0.1, 1.0});
    title->setFont(platform::Font::system(14));
    return button;
}

}  // namespace

// The constructor alone leaves every subview null; initialize() needs the shared_ptr owner in
// place before it can call shared_from_this().
std::shared_ptr<MivoVideoPlayer> MivoVideoPlayer::create(platform::Rect frame) {
    auto player = std::make_shared<MivoVideoPlayer>(frame);
    player->initialize();
    return player;
}

MivoVideoPlayer::MivoVideoPlayer(platform::Rect frame) : View(frame) {}

// Timers are not stopped anywhere else on destruction; their closures hold the player weakly, so a
// late tick does nothing.
MivoVideoPlayer::~MivoVideoPlayer() { stopTimer(); }

void MivoVideoPlayer::initialize() {
    // Makes a second call a no-op instead of adding duplicate views, gestures and observers.
    if (initialized_) return;
    initialized_ = true;
    auto self = std::static_pointer_cast<MivoVideoPlayer>(shared_from_this());
    // Every closure below captures this weak pointer, so gestures, observers and buttons never
    // keep the player alive.
    std::weak_ptr<MivoVideoPlayer> weak = self;
    setBackgroundColor(platform::Color::clear());

    tapGestureRecognizer_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto player = weak.lock()) player->toggleControlPanel();
    });
    addGestureRecognizer(tapGestureRecognizer_);

    // The engine attaches its picture here. It is added first so the overlay and the finished
    // panel sit above it.
    videoView_ = std::make_shared<platform::View>(bounds());
    addSubview(videoView_);
    videoView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(videoView_, self);

    auto& center = platform::NotificationCenter::defaultCenter();
    // The finish notification may arrive off the main thread. In that case the notification is
    // copied into a main-queue task, and the player is looked up again when the task runs.
    finishObserver_ = center.addObserver(MivoPlayerDidFinishPlayingNotification, [weak](const platform::Notification& n) {
        if (platform::RunLoop::isMainThread()) {
            if (auto player = weak.lock()) player->playerDidFinishPlaying(n);
            return;
        }
        platform::RunLoop::main().post([weak, n] {
            if (auto player = weak.lock()) player->playerDidFinishPlaying(n);
        });
    });
    // Handled synchronously on the posting thread; in this file only play() and replay() post it.
    resumeObserver_ = center.addObserver(MivoVideoPlayerDidResumeNotification, [weak](const platform::Notification& n) {
        if (auto player = weak.lock()) player->playerResume(n);
    });

    auto overlay = MivoVideoPlayerDefaultOverlay::create(bounds());
    overlay->setBackgroundColor(kHalfBlack);
    // Goes through setOverlay so the overlay gets the player as its delegate and its edge pins are
    // recorded for later removal.
    setOverlay(overlay);

    finishedPanel_ = std::make_shared<platform::View>(bounds());
    finishedPanel_->setBackgroundColor(kHalfBlack);
    // Hidden until syncUI sees the engine finished. It is added after the overlay, so it covers
    // it.
    finishedPanel_->setHidden(true);
    addSubview(finishedPanel_);
    finishedPanel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(finishedPanel_, self);

    replayButton_ = makePanelButton("replay", "watch_again");
    replayButton_->addTarget(self, "replayButtonTapped:", [weak](platform::Control&) {
        if (auto player = weak.lock()) player->replayButtonTapped();
    }, platform::ControlEvent::TouchUpInside);
    finishedPanel_->addSubview(replayButton_);

    learnMoreButton_ = makePanelButton("learn_more", "learn_more");
    learnMoreButton_->addTarget(self, "learnMoreButtonTapped:", [weak](platform::Control&) {
        if (auto player = weak.lock()) player->learnMoreButtonTapped();
    }, platform::ControlEvent::TouchUpInside);
    finishedPanel_->addSubview(learnMoreButton_);
    // One above the other, 10 points apart around the panel's middle.
    for (const auto& button : {replayButton_, learnMoreButton_}) {
        // Constraints take over from the frame set in makePanelButton.
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        platform::LayoutConstraint::activate({
            button->widthAnchor().constraintEqualToConstant(kPanelButtonSize.width),
            button->heightAnchor().constraintEqualToConstant(kPanelButtonSize.height),
            button->centerXAnchor().constraintEqualTo(finishedPanel_->centerXAnchor()),
        });
    }
    // In a 200-point-high panel the centre is at 100, so replay spans 55 to 95 and learn more
    // spans 105 to 145.
    platform::LayoutConstraint::activate({
        replayButton_->bottomAnchor().constraintEqualTo(finishedPanel_->centerYAnchor(), -kPanelButtonGap / 2),
        learnMoreButton_->topAnchor().constraintEqualTo(finishedPanel_->centerYAnchor(), kPanelButtonGap / 2),
    });

    // With no engine yet, both the overlay (its panel flag is false) and the finished panel come
    // out hidden.
    syncUI();
}

void MivoVideoPlayer::willMoveToWindow(const std::shared_ptr<platform::Window>& newWindow) {
    View::willMoveToWindow(newWindow);
    // A player whose engine another player shows (a card whose video plays in
    // the fullscreen screen) keeps counting the play seen there, in a window
    // or not.
    if (!newWindow && !showsPicture()) return;
    // Stopping before scheduling keeps at most one timer, even when the player moves straight from
    // one window to another.
    stopTimer();
    if (!newWindow) return;
    std::weak_ptr<MivoVideoPlayer> weak = std::static_pointer_cast<MivoVideoPlayer>(shared_from_this());
    remainingTimeTimer_ = platform::RunLoop::main().scheduleTimer(
        platform::seconds(kTimerInterval), true, platform::TimerMode::Default, [weak] {
            if (auto player = weak.lock()) player->timerTicked();
        });
}

// Does nothing without a timer; the reset lets the next window move schedule a fresh one.
void MivoVideoPlayer::stopTimer() {
    if (remainingTimeTimer_) remainingTimeTimer_->invalidate();
    remainingTimeTimer_.reset();
}

void MivoVideoPlayer::setOverlay(const std::shared_ptr<MivoVideoPlayerOverlay>& overlay) {
    // The old overlay leaves the view and its pins are deactivated; std::exchange leaves
    // overlayPins_ empty. Passing null therefore just removes the overlay.
    if (overlay_) overlay_->removeFromSuperview();
    platform::LayoutConstraint::deactivate(std::exchange(overlayPins_, {}));
    overlay_ = overlay;
    if (!overlay_) return;
    overlay_->setDelegate(std::static_pointer_cast<MivoVideoPlayer>(shared_from_this()));
    addSubview(overlay_);
    overlay_->setTranslatesAutoresizingMaskIntoConstraints(false);
    overlayPins_ = platform::LayoutConstraint::pinEdges(overlay_, shared_from_this());
}

void MivoVideoPlayer::setConfig(const std::shared_ptr<MivoVideoPlayerConfig>& config) {
    // A null config clears the stored one but leaves whatever icons the buttons already have.
    config_ = config;
    if (!config_) return;
    // Icons are applied only when set and when initialize() has built the buttons.
    if (config_->replayIcon && replayButton_) replayButton_->setImage(config_->replayIcon, platform::ControlState::Normal);
    if (config_->learnMoreIcon && learnMoreButton_)
        learnMoreButton_->setImage(config_->learnMoreIcon, platform::ControlState::Normal);
}

std::optional<std::string> MivoVideoPlayer::videoGravity() const {
    // Without an engine the gravity reads as nullopt, and a set is dropped rather than kept for a
    // later engine.
    return mivoPlayer_ ? mivoPlayer_->videoGravity() : std::nullopt;
}

void MivoVideoPlayer::setVideoGravity(const std::string& gravity) {
    if (mivoPlayer_) mivoPlayer_->setVideoGravity(gravity);
}

void MivoVideoPlayer::showControlForFullscreenMode() {
    if (!overlay_) return;
    // Swaps which of the overlay's two buttons is shown; either missing button is skipped.
    if (overlay_->learnMoreButton) overlay_->learnMoreButton->setHidden(false);
    if (overlay_->fullscreenButton) overlay_->fullscreenButton->setHidden(true);
}

void MivoVideoPlayer::hideControlForFullscreenMode() {
    if (!overlay_) return;
    if (overlay_->learnMoreButton) overlay_->learnMoreButton->setHidden(true);
    if (overlay_->fullscreenButton) overlay_->fullscreenButton->setHidden(false);
}

// MARK: Reading the engine

bool MivoVideoPlayer::isPlaying() const { return mivoPlayer_ && mivoPlayer_->isPlaying(); }
// Without an engine these read as not muted, not finished, and 0 seconds.
bool MivoVideoPlayer::isMuted() const { return mivoPlayer_ && mivoPlayer_->muted(); }
bool MivoVideoPlayer::isFinished() const { return mivoPlayer_ && mivoPlayer_->isFinished(); }
double MivoVideoPlayer::currentPlayTime() const { return mivoPlayer_ ? mivoPlayer_->currentTime().seconds() : 0; }
double MivoVideoPlayer::videoLength() const { return mivoPlayer_ ? mivoPlayer_->duration().seconds() : 0; }

// Asks the delegate on every call; without one it is 0, and every check here requires a value
// above 0, so the minimum is off.
double MivoVideoPlayer::minimumPlayTime() {
    auto delegate = delegate_.lock();
    return delegate ? delegate->MivoVideoPlayerMinimumPlayTime(*this) : 0;
}

std::shared_ptr<const platform::View> MivoVideoPlayer::pictureView() const {
    auto holder = mivoPlayer_ ? mivoPlayer_->attachedView() : nullptr;
    // With no engine, or an engine that reports no attached view, the player measures itself.
    if (!holder) return std::static_pointer_cast<const platform::View>(shared_from_this());
    // The player whose video view holds the picture: its controls and panel
    // are over the picture, not in front of the player.
    for (auto view = holder; view; view = view->superview())
        if (std::dynamic_pointer_cast<MivoVideoPlayer>(view)) return view;
    return holder;
}

// True when the engine's picture sits in this player's own video view, or when no engine or holder
// is reported.
bool MivoVideoPlayer::showsPicture() const { return pictureView().get() == this; }

// Exactly half seen (0.5) counts as not visible.
bool MivoVideoPlayer::isVisible() const { return platform::seenShare(*pictureView()) > 0.5; }

bool MivoVideoPlayer::shouldPlay() {
    auto delegate = delegate_.lock();
    // Both a missing delegate and a nullopt answer allow play.
    return !delegate || delegate->MivoVideoPlayerShouldPlay(*this).value_or(true);
}

// MARK: Loading

void MivoVideoPlayer::loadVideoAtUrl(const platform::URL& url, bool autoPlay, double fromSecond, bool mute) {
    // Example: load A takes generation 1, then load B takes generation 2 before A's task ends; A's
    // handOver sees 1 ≠ 2 and drops its engine.
    const std::uint64_t generation = ++loadGeneration_;
    std::weak_ptr<MivoVideoPlayer> weak = std::static_pointer_cast<MivoVideoPlayer>(shared_from_this());
    platform::BackgroundQueue::shared().post(
        [weak, generation, url, autoPlay, fromSecond, mute] {
            // Only captured values are used on the background queue; the player is touched again
            // only on the main queue.
            std::shared_ptr<MivoPlayerProtocol> engine = MivoAVPlayer::playerWithURL(url);
            engine->setMuted(mute);
            const auto zero = platform::MediaTime::fromSeconds(0, kSeekTimescale);
            // Zero tolerance before and after asks for the exact start second.
            engine->seekToTime(platform::MediaTime::fromSeconds(fromSecond, kSeekTimescale), zero, zero);
            platform::RunLoop::main().post([weak, generation, engine, autoPlay] {
                if (auto player = weak.lock()) player->handOver(generation, engine, autoPlay);
            });
        },
        platform::QueuePriority::High);
}

// The engine takes the document at once, while the caller's text is at hand:
// no closure carries the text.
void MivoVideoPlayer::loadVideoAtVastTag(const std::string& tag, bool autoPlay, double fromSecond, bool mute) {
    loadVastEngine(MivoImaPlayer::playerWithTag(std::string_view(tag)), autoPlay, fromSecond, mute);
}

void MivoVideoPlayer::loadVideoAtVastTag(std::string&& tag, bool autoPlay, double fromSecond, bool mute) {
    loadVastEngine(MivoImaPlayer::playerWithTag(std::move(tag)), autoPlay, fromSecond, mute);
}

// The engine is configured synchronously on the main thread, but its handover is still posted. A
// load begun before that task runs therefore wins.
void MivoVideoPlayer::loadVastEngine(std::shared_ptr<MivoPlayerProtocol> engine, bool autoPlay, double fromSecond,
                                     bool mute) {
    const std::uint64_t generation = ++loadGeneration_;
    engine->setMuted(mute);
    const auto zero = platform::MediaTime::fromSeconds(0, kSeekTimescale);
    engine->seekToTime(platform::MediaTime::fromSeconds(fromSecond, kSeekTimescale), zero, zero);
    std::weak_ptr<MivoVideoPlayer> weak = std::static_pointer_cast<MivoVideoPlayer>(shared_from_this());
    platform::RunLoop::main().post([weak, generation, engine, autoPlay] {
        if (auto player = weak.lock()) player->handOver(generation, engine, autoPlay);
    });
}

void MivoVideoPlayer::handOver(std::uint64_t generation, const std::shared_ptr<MivoPlayerProtocol>& engine,
                               bool autoPlay) {
    // A newer load began meanwhile: this engine is dropped (released with the task).
    if (generation != loadGeneration_) return;
    loadVideoWithMivoPlayer(engine, autoPlay);
}

void MivoVideoPlayer::loadVideoWithMivoPlayer(const std::shared_ptr<MivoPlayerProtocol>& engine, bool authPlay) {
    ++loadGeneration_;  // a load in flight may no longer hand its engine over
    mivoPlayer_ = engine;
    // A null engine is accepted and leaves the player empty, with every read returning false or 0.
    if (mivoPlayer_) mivoPlayer_->attachView(videoView_);
    if (!window()) stopTimer();  // the picture is back here, out of any window: nothing to count
    const double minimum = minimumPlayTime();
    // Example: minimum 5 and an engine already at 7 s give true, so the remaining-time label
    // hides. A minimum of 0 always gives false.
    passedMinimumPlayTime_ = minimum > 0 && mivoPlayer_ && mivoPlayer_->currentTime().seconds() > minimum;
    // The click gate holds an automatic start at load as it holds every other.
    if (authPlay && isVisible() && shouldPlay()) {
        if (!isPlaying()) play();
    } else {
        // pause() shows the controls and reports DidPause only if the engine was playing.
        pause();
    }
    syncUI();
}

// MARK: Playback

void MivoVideoPlayer::play() {
    // Logs any error the engine holds before playing, only when logging is on.
    if (mivoPlayer_ && VLTLoggingEnabled())
        if (auto error = mivoPlayer_->error()) VLTLog(error->description());
    // Posted before playing so other players pause first. This player ignores its own post, since
    // the object is its engine; with no engine the object is null, and any engineless player
    // ignores it too.
    platform::NotificationCenter::defaultCenter().post(MivoVideoPlayerDidResumeNotification, mivoPlayer_);
    // Only a real start reports: the first one is WillStart and later ones are DidResume, until
    // reset() clears isPlayStarted_.
    if (!isPlaying()) {
        auto delegate = delegate_.lock();
        if (isPlayStarted_) {
            if (delegate) delegate->MivoVideoPlayerDidResumeVideo(*this);
        } else {
            isPlayStarted_ = true;
            if (delegate) delegate->MivoVideoPlayerWillStartPlayingVideo(*this);
        }
    }
    if (mivoPlayer_) {
        // A finished engine is rewound to zero so play restarts instead of staying at the end.
        if (mivoPlayer_->isFinished()) mivoPlayer_->seekToTime(platform::MediaTime::zero());
        mivoPlayer_->play();
    }
    shouldShowControlPanel_ = false;
    syncUI();
}

void MivoVideoPlayer::pause() {
    // Read before pausing, so DidPause is reported only on a real transition, and after syncUI has
    // shown the controls.
    const bool wasPlaying = isPlaying();
    if (mivoPlayer_) mivoPlayer_->pause();
    shouldShowControlPanel_ = true;
    syncUI();
    if (wasPlaying)
        if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidPause(*this, currentPlayTime());
}

void MivoVideoPlayer::replay() {
    // Cleared so the minimum can be earned again on this play-through. Overlay state is left to
    // the next timer tick.
    passedMinimumPlayTime_ = false;
    if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerWillReplayVideo(*this);
    // Like play: every other player pauses, so one video plays at a time.
    platform::NotificationCenter::defaultCenter().post(MivoVideoPlayerDidResumeNotification, mivoPlayer_);
    if (mivoPlayer_) mivoPlayer_->replay();
}

// Pauses without showing the controls or reporting DidPause; the next play() reports WillStart
// again.
void MivoVideoPlayer::reset() {
    if (mivoPlayer_) mivoPlayer_->pause();
    isPlayStarted_ = false;
    syncUI();
}

void MivoVideoPlayer::startAutoPlay() {
    if (!isVisible() || !shouldPlay()) return;
    // Reported as a play-button tap that started the video.
    if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidTappedPlayButton(*this, false);
    play();
}

void MivoVideoPlayer::detachView() {
    if (mivoPlayer_) mivoPlayer_->detachView();
}

void MivoVideoPlayer::toggleControlPanel() {
    shouldShowControlPanel_ = !shouldShowControlPanel_;
    syncUI();
}

// Every tick refreshes the UI, even when it then returns early.
void MivoVideoPlayer::timerTicked() {
    syncUI();
    // Nothing to count and nothing playing: no question to ask.
    if (!isPlaying() && (passedMinimumPlayTime_ || !mivoPlayer_ || !(minimumPlayTime() > 0))) return;
    // Play time counts only while a person can see the picture; a video
    // nobody can see does not play on (with its sound) either.
    if (!isVisible()) {
        if (isPlaying()) pause();
        return;
    }
    // Example: minimum 5 and a tick at 5.2 s report the pass, while a tick at exactly 5.0 s does
    // not, because the test is strict.
    checkMinimumPlayTimePassed();
}

void MivoVideoPlayer::checkMinimumPlayTimePassed() {
    // The delegate is asked again in the comparison below, so the two answers may differ.
    if (!(minimumPlayTime() > 0) || passedMinimumPlayTime_ || !mivoPlayer_) return;
    if (mivoPlayer_->currentTime().seconds() > minimumPlayTime()) {
        passedMinimumPlayTime_ = true;
        if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidPassMinimumPlayTime(*this, currentPlayTime());
    }
}

// Derives every control state from the engine and the flags. Play time is pushed only while
// playing, and the finished panel shows exactly when the engine reports finished.
void MivoVideoPlayer::syncUI() {
    const bool playing = isPlaying();
    const bool finished = isFinished();
    if (overlay_) {
        if (playing) overlay_->videoPlayTimeUpdated(currentPlayTime(), minimumPlayTime(), videoLength());
        if (overlay_->playButton) overlay_->playButton->setSelected(playing);
        if (overlay_->muteButton) overlay_->muteButton->setSelected(isMuted());
        if (overlay_->remainingTimeLabel) overlay_->remainingTimeLabel->setHidden(passedMinimumPlayTime_);
        overlay_->setHidden(finished || !shouldShowControlPanel_);
    }
    if (finishedPanel_) finishedPanel_->setHidden(!finished);
}

// MARK: Controls

void MivoVideoPlayer::MivoVideoPlayerOverlayDidTappedPlayButton(platform::Control&) {
    // The gate blocks pausing as well as playing.
    if (!shouldPlay()) return;
    const bool wasPlaying = isPlaying();
    if (wasPlaying) pause();
    else play();
    // Reported after the toggle, with the state from before it.
    if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidTappedPlayButton(*this, wasPlaying);
}

void MivoVideoPlayer::MivoVideoPlayerOverlayDidTappedMuteButton(platform::Control&) {
    const bool wasMuted = isMuted();
    // Without an engine nothing toggles, yet the delegate is still told wasMuted is false.
    if (mivoPlayer_) mivoPlayer_->setMuted(!wasMuted);
    syncUI();
    if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidTappedMuteButton(*this, wasMuted);
}

void MivoVideoPlayer::MivoVideoPlayerOverlayDidTappedFullscreenButton(platform::Control&) {
    // Only forwarded; presenting fullscreen is up to the delegate.
    if (!shouldPlay()) return;
    if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidTappedFullscreen(*this);
}

// The overlay's learn-more button goes through the same gate as the finished panel's.
void MivoVideoPlayer::MivoVideoPlayerOverlayDidTappedLearnMoreButton(platform::Control&) { learnMoreButtonTapped(); }

void MivoVideoPlayer::learnMoreButtonTapped() {
    if (!shouldPlay()) return;
    if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidTappedLearnMore(*this);
}

void MivoVideoPlayer::replayButtonTapped() {
    if (!shouldPlay()) return;
    // Replay runs first, then is reported as a play tap that started the video.
    replay();
    if (auto delegate = delegate_.lock()) delegate->MivoVideoPlayerDidTappedPlayButton(*this, false);
}

// MARK: Notifications

bool MivoVideoPlayer::isOwnEngine(const platform::Notification& notification) const {
    // Compares raw pointers, so a null object matches a player without an engine.
    return notification.object.get() == static_cast<const void*>(mivoPlayer_.get());
}

void MivoVideoPlayer::playerResume(const platform::Notification& notification) {
    if (isOwnEngine(notification)) return;
    // Pauses even when not playing, which shows the controls; DidPause is reported only if the
    // engine was playing.
    pause();
}

void MivoVideoPlayer::playerDidFinishPlaying(const platform::Notification& notification) {
    if (!mivoPlayer_ || !isOwnEngine(notification)) return;
    auto delegate = delegate_.lock();
    // Reaching the end counts as passing the minimum when no tick saw it first, even when the
    // minimum is 0, so DidPass always comes before DidFinish.
    if (!passedMinimumPlayTime_) {
        passedMinimumPlayTime_ = true;
        if (delegate) delegate->MivoVideoPlayerDidPassMinimumPlayTime(*this, currentPlayTime());
    }
    if (delegate) delegate->MivoVideoPlayerDidFinishPlayingVideo(*this, currentPlayTime());
}

}  // namespace velotra
