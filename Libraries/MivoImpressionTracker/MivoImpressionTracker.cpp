/*
 * Runs the process-wide impression ticker. Each registered view has one Entry, shared by a map
 * keyed on the view's address for lookup and by an ordered list that ticks walk; the entry's
 * registered flag tells a walk in progress that the entry was removed. A tick drops freed views,
 * tests each live view against a shared scene reading, counts its consecutive visible ticks and
 * sends its notices. Application notifications stop ticking in the background and restart it in
 * the foreground.
 */
#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>

#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <cmath>

namespace velotra {

using platform::View;

MivoImpressionTracker& MivoImpressionTracker::sharedInstance() {
    // The constructor does not observe the application; this accessor subscribes on first use, and
    // again whenever the background token is empty.
    static auto* instance = new MivoImpressionTracker();  // lives for the process
    // After a test reset the notification centre has dropped every observer.
    if (!instance->backgroundObserver_) instance->observeApplication();
    return *instance;
}

MivoImpressionTracker::MivoImpressionTracker() {
    configure(kDefaultMinimumDuration, kDefaultMinimumAreaRatio);
}

void MivoImpressionTracker::observeApplication() {
    auto& center = platform::NotificationCenter::defaultCenter();
    backgroundObserver_ = center.addObserver(platform::application_notification::kDidEnterBackground,
                                             [this](const platform::Notification&) { appDidEnterBackground(); });
    foregroundObserver_ = center.addObserver(platform::application_notification::kWillEnterForeground,
                                             [this](const platform::Notification&) { appWillEnterForeground(); });
}

void MivoImpressionTracker::configure(double minimumDuration, double areaRatio) {
    minimumDuration_ = minimumDuration;
    minimumAreaRatio_ = areaRatio;
    // Worked example: a duration of 0.25 divided by the widened interval 0.10000000149 gives
    // 2.4999999627, which truncates to 2 ticks.
    const double ticks = minimumDuration / kTickInterval;
    // NaN, negative or zero durations are one tick; a huge one is capped.
    if (!(ticks >= 1))
        minimumTicks_ = 1;
    else if (ticks >= 1e18)
        minimumTicks_ = static_cast<std::uint64_t>(1e18);
    else
        minimumTicks_ = static_cast<std::uint64_t>(ticks);
}

bool MivoImpressionTracker::isEnabled() const { return timer_ && timer_->isValid(); }

void MivoImpressionTracker::start() {
    if (isEnabled()) return;
    timer_ = platform::RunLoop::main().scheduleTimer(platform::seconds(kTickInterval), true,
                                                      platform::TimerMode::Common, [this] { trackImpression(); });
}

void MivoImpressionTracker::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void MivoImpressionTracker::registerView(const std::shared_ptr<View>& view) {
    if (!view) return;
    // The interface is found by dynamic_cast on the view itself. The raw pointer stored in the
    // entry stays valid only while the view lives, which the weak pointer checks.
    auto* trackable = dynamic_cast<MivoImpressionTrackableView*>(view.get());
    if (!trackable) return;
    auto it = entries_.find(view.get());
    // The same live view at the same address keeps its entry; only its count restarts, with no
    // notice.
    if (it != entries_.end() && it->second->view.lock() == view) {
        it->second->count = 0;
    } else {
        // A freed view's address may come back as a new view's: its entry goes.
        if (it != entries_.end()) deregisterView(view);
        // deregisterView above was given the new view, so the stale entry's lock does not match it
        // and no invisible notice is queued for the freed view.
        auto entry = std::make_shared<Entry>();
        entry->view = view;
        entry->trackable = trackable;
        entries_.emplace(view.get(), entry);
        order_.push_back(std::move(entry));
    }
    if (!isEnabled()) start();
}

void MivoImpressionTracker::deregisterView(const std::shared_ptr<View>& view) {
    if (!view) return;
    auto it = entries_.find(view.get());
    if (it == entries_.end()) return;
    auto entry = it->second;
    entries_.erase(it);
    // Cleared before the entry leaves order_, so a tick walking its snapshot skips this entry even
    // though the snapshot still holds it.
    entry->registered = false;
    order_.erase(std::find(order_.begin(), order_.end(), entry));
    // The aliasing pointer shares ownership of the view while pointing at its trackable side,
    // which keeps the view alive until the queued notice runs; a freed or replaced view gets no
    // notice.
    if (entry->count > 0 && entry->view.lock() == view)
        queueInvisible(std::shared_ptr<MivoImpressionTrackableView>(view, entry->trackable));
}

bool MivoImpressionTracker::isRegistered(const View* view) const {
    auto it = entries_.find(view);
    return it != entries_.end() && !it->second->view.expired();
}

void MivoImpressionTracker::dropFreedViews() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second->view.expired()) {
            it->second->registered = false;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(), [](const auto& e) { return !e->registered; }),
                 order_.end());
}

void MivoImpressionTracker::resetView(const std::shared_ptr<View>& view) {
    if (!view) return;
    auto it = entries_.find(view.get());
    if (it != entries_.end()) it->second->count = 0;
}

std::uint64_t MivoImpressionTracker::count(const View* view) const {
    auto it = entries_.find(view);
    return it == entries_.end() || it->second->view.expired() ? 0 : it->second->count;
}

void MivoImpressionTracker::queueInvisible(const std::shared_ptr<MivoImpressionTrackableView>& trackable) {
    // Posted rather than called, so the notice runs after the current tick or call has returned.
    platform::RunLoop::main().post([trackable] { trackable->viewBecomeInvisible(); });
}

void MivoImpressionTracker::trackImpression() {
    dropFreedViews();
    // A notice may register or deregister views: walk a snapshot and skip
    // entries that are gone by the time their turn comes. A notice sent at
    // once may also change the views: the scene reads the trees again after it.
    const auto snapshot = order_;
    auto& scene = scene_;
    scene.forget();  // what the last tick read
    for (const auto& entry : snapshot) {
        if (!entry->registered) continue;
        auto view = entry->view.lock();
        if (!view) continue;
        std::shared_ptr<MivoImpressionTrackableView> trackable(view, entry->trackable);
        if (!trackable->shouldTrackImpression()) continue;
        // shouldTrackImpression may have deregistered this very view, so the flag is read again.
        if (!entry->registered) continue;
        const std::uint64_t count = entry->count;
        if (scene.canBeSeen(*view, minimumAreaRatio_)) {
            // With a minimum of 1 tick: count 0 becomes 1 and impresses, 1 becomes 2, then 2 is
            // skipped, so the impression fires once per visible stretch.
            if (count > minimumTicks_) continue;  // stays at minimum + 1
            entry->count = count + 1;
            if (count == 0) platform::RunLoop::main().post([trackable] { trackable->viewBecomeVisible(); });
            if (count + 1 == minimumTicks_) {
                trackable->viewDidImpressed();
                scene.forget();
            }
        } else {
            // Leaving sight queues viewBecomeInvisible only for a view that had counted; the count
            // then restarts.
            if (count > 0) queueInvisible(trackable);
            entry->count = 0;
            if (!entry->toldHiddenWindow) tellOfHiddenWindow(*entry, *view);
        }
    }
}

void MivoImpressionTracker::tellOfHiddenWindow(Entry& entry, const View& view) const {
    auto window = view.window();
    // Only a hidden window is reported; a view that is off screen or covered in a shown window is
    // not.
    if (!window || !window->isHidden()) return;
    // One line for what the host placed: a tracked view inside another (the
    // media view of an ad view) is told of by the outer one.
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview())
        if (isRegistered(ancestor.get())) return;
    entry.toldHiddenWindow = true;
    VLTLog("A view tracked for impressions sits in a window that is not visible: it is not impressed and takes "
           "no tap until the window is shown (Window::makeKeyAndVisible)");
}

bool MivoImpressionTracker::isVisible(const View& view) const { return isVisible(view, minimumAreaRatio_, true); }

bool MivoImpressionTracker::isVisible(const View& view, double ratio, bool /*hitTest*/) {
    return platform::canBeSeen(view, ratio);
}

bool MivoImpressionTracker::canHit(const View& view) {
    auto window = view.window();
    if (!window) return false;
    const auto size = view.bounds().size;
    const auto centre = view.convertPointTo(platform::Point{size.width / 2, size.height / 2}, window.get());
    auto hit = window->hitTest(centre);
    if (!hit || !hit->superview()) return false;
    for (auto current = hit; current;) {
        if (current.get() == &view) return true;
        auto parent = current->superview();
        // Reaching a parent with no superview, the root, ends the walk without a match.
        if (!parent || !parent->superview()) return false;
        current = std::move(parent);
    }
    return false;
}

double MivoImpressionTracker::visibleRatio(const View& view) {
    auto window = view.window();
    if (!window) return std::nan("");
    const auto inWindow = view.convertRectTo(view.bounds(), window.get());
    const auto visible = inWindow.intersection(window->bounds());
    const auto frame = view.frame().size;
    // Worked example: a 100 by 100 view with its lower half outside the window gives 5000 / 10000
    // = 0.5; zero area gives NaN from 0 / 0.
    return (visible.size.width * visible.size.height) / (frame.width * frame.height);
}

bool MivoImpressionTracker::isSuperviewVisible(const View& view) {
    if (!view.superview()) return true;
    const View* current = &view;
    // hold keeps each ancestor alive while current points at it.
    std::shared_ptr<View> hold;
    for (;;) {
        if (current->isHidden()) return false;
        if (!current->window()) return false;
        auto parent = current->superview();
        // The root itself is not tested: reaching a parent without a superview ends the walk as
        // visible.
        if (!parent || !parent->superview()) return true;
        hold = std::move(parent);
        current = hold.get();
    }
}

void MivoImpressionTracker::appDidEnterBackground() {
    // Each counted view hears viewBecomeInvisible (queued) and every count restarts at 0, so a
    // return to the foreground begins new stretches.
    for (const auto& entry : order_) {
        if (entry->count > 0)
            if (auto view = entry->view.lock())
                queueInvisible(std::shared_ptr<MivoImpressionTrackableView>(view, entry->trackable));
        entry->count = 0;
    }
    stop();
}

void MivoImpressionTracker::appWillEnterForeground() { start(); }

}  // namespace velotra
