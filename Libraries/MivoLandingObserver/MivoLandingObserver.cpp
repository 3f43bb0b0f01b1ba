/*
 * Watches a view through two repeating main-run-loop timers. A transition check waits up to
 * kTransitionWindow for the view to stop being visible; a stay check then waits for it to become
 * visible again, and every state goes out on one subject. A background task begins when observing
 * starts and is ended through endBackgroundTask, which the expiration handler, the NotLeft path
 * and finish all reach. Each timer callback holds the observer strongly, so the observer lives
 * while a check runs.
 */
#include <velotra/Libraries/MivoLandingObserver/MivoLandingObserver.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/platform/Services/Services.h>

namespace velotra {

using State = MivoLandingObserverState;

std::shared_ptr<MivoLandingObserver> MivoLandingObserver::make(const std::shared_ptr<platform::View>& view) {
    // The constructor is private, so make_shared cannot reach it and make builds the shared_ptr
    // directly.
    return std::shared_ptr<MivoLandingObserver>(new MivoLandingObserver(view));
}

MivoLandingObserver::MivoLandingObserver(const std::shared_ptr<platform::View>& view) : view_(view) {}

platform::Subject<MivoLandingObserverState> MivoLandingObserver::observe() {
    startLandingTransitionCheck();
    // The timer fires only on a later run-loop turn, so replacing the subject after starting the
    // check still hands callers the subject that every state is sent on.
    subject_ = platform::Subject<MivoLandingObserverState>();
    return subject_;
}

void MivoLandingObserver::setIsOnStayingTimer(bool staying) {
    const bool was = staying_;
    staying_ = staying;
    // Completes only when the flag goes from set to clear after the stay check has started, since
    // stayInterval_ is 0 before that. Clearing it earlier only silences Away states.
    if (was && !staying && stayInterval_ > 0) subject_.sendCompleted();
}

bool MivoLandingObserver::viewIsVisible() const {
    auto view = view_.lock();
    return view && MivoImpressionTracker::isVisible(*view, 0.0, true);
}

void MivoLandingObserver::stopTimer(std::shared_ptr<platform::Timer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

void MivoLandingObserver::startLandingTransitionCheck() {
    if (transitionTimer_ || stayTimer_) return;
    application_ = platform::Application::shared();
    if (application_ && task_ == platform::Application::kInvalidBackgroundTask) {
        std::weak_ptr<MivoLandingObserver> weak = weak_from_this();
        // The expiration handler holds the observer weakly, so an outstanding task does not keep
        // it alive.
        task_ = application_->beginBackgroundTask([weak] {
            if (auto self = weak.lock()) self->endBackgroundTask();
        });
    }
    auto self = shared_from_this();  // the running timer keeps the observer
    transitionTimer_ = platform::RunLoop::main().scheduleTimer(
        platform::seconds(kTickInterval), true, platform::TimerMode::Default, [self] { self->checkLandingTransition(); });
    transitionTicks_ = 0;
}

void MivoLandingObserver::checkLandingTransition() {
    ++transitionTicks_;
    // With kTickInterval at 0.1f widened (about 0.10000000149), tick 49 gives about 4.9 and tick
    // 50 just over 5.0. NotLeft is therefore sent on the 50th tick, before that tick checks
    // visibility.
    if (kTickInterval * transitionTicks_ > kTransitionWindow) {
        stopTimer(transitionTimer_);
        subject_.sendNext(State::NotLeft);
        subject_.sendCompleted();
        endBackgroundTask();
        return;
    }
    // The first tick with no visible area sends Left and hands over to the stay check.
    if (!viewIsVisible()) {
        subject_.sendNext(State::Left);
        stopTimer(transitionTimer_);
        startLandingStayCheck();
    }
}

void MivoLandingObserver::startLandingStayCheck() {
    auto self = shared_from_this();
    stayTicks_ = 0;
    stayInterval_ = kTickInterval;
    stayTimer_ = platform::RunLoop::main().scheduleTimer(platform::seconds(kTickInterval), true,
                                                         platform::TimerMode::Default,
                                                         [self] { self->checkLandingStay(); });
}

void MivoLandingObserver::checkLandingStay() {
    ++stayTicks_;
    if (viewIsVisible()) {
        stopTimer(stayTimer_);
        subject_.sendNext(State::Returned);
        finish();
        return;
    }
    // A view that is gone is not visible: the user stays away. Once nobody
    // counts the stay any more, a view that can never come back ends the
    // check; so does a stay longer than the longest one watched.
    if ((!staying_ && view_.expired()) || kTickInterval * static_cast<double>(stayTicks_) > kMaximumStayDuration) {
        stopTimer(stayTimer_);
        finish();
        return;
    }
    if (staying_) subject_.sendNext(State::Away);
}

void MivoLandingObserver::finish() {
    subject_.sendCompleted();
    endBackgroundTask();
}

void MivoLandingObserver::endBackgroundTask() {
    if (task_ == platform::Application::kInvalidBackgroundTask) return;
    const auto task = task_;
    task_ = platform::Application::kInvalidBackgroundTask;
    // The identifier is cleared before the application is told, so a second call, from the
    // expiration handler or a later finish, returns at the guard.
    if (application_) application_->endBackgroundTask(task);
}

}  // namespace velotra
