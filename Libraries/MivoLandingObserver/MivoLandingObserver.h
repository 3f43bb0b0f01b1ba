#pragma once

#include <velotra/platform/Foundation/Subject.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/View.h>

#include <cstdint>
#include <memory>

namespace velotra {

/// What a landing observer sends.
enum class MivoLandingObserverState : int {
    /// The view never stopped being visible within 5 s of observing.
    NotLeft = 0,
    /// The view stopped being visible: the user left.
    Left = 1,
    /// The view is still not visible (each stay tick while the staying flag is set).
    Away = 2,
    /// The view is visible again: the user came back.
    Returned = 3,
};

/// Watches a clicked view to learn whether the user left for the landing and
/// when they came back. Visibility is the impression tracker's test with an
/// area ratio of 0 (any visible area counts). Both timers tick every 0.1 s in
/// the run loop's default mode, so they wait while the user scrolls; a
/// running timer keeps the observer alive. Observing holds a background task
/// of the application, ended exactly once.
///
/// The view is held weakly; a view that is gone counts as not visible, so the
/// stay goes on as Away states. The stay check ends without a Returned state
/// after kMaximumStayDuration away, or at the first tick after the staying
/// flag was cleared once the view is gone (it can never come back). Main
/// thread only.
class MivoLandingObserver : public std::enable_shared_from_this<MivoLandingObserver> {
public:
    /// The tick interval of both timers: the single-precision 0.1 widened to double.
    static constexpr double kTickInterval = static_cast<double>(0.1f);
    /// How long the user may stay away before the stay check gives up.
    static constexpr double kMaximumStayDuration = 30 * 60.0;
    /// Without leaving for this long, observing ends with NotLeft.
    static constexpr double kTransitionWindow = 5.0;

    MivoLandingObserver() = delete;
    /// `initWithImpressionTrackableView:` - the staying flag starts set.
    static std::shared_ptr<MivoLandingObserver> make(const std::shared_ptr<platform::View>& view);

    /// `observe` - starts the transition check and answers the state stream.
    /// Call it once per observer.
    platform::Subject<MivoLandingObserverState> observe();

    bool isOnStayingTimer() const { return staying_; }
    /// `setIsOnStayingTimer:` - clearing the flag while the stay check runs
    /// completes the stream (the stay check goes on silently until the view
    /// is back, then ends the background task).
    void setIsOnStayingTimer(bool staying);
    /// The stay timer's interval, 0 until the stay check starts.
    double stayingTimerTimeInterval() const { return stayInterval_; }

    platform::Application::BackgroundTaskIdentifier backgroundTaskIdentifier() const { return task_; }

private:
    explicit MivoLandingObserver(const std::shared_ptr<platform::View>& view);
    void startLandingTransitionCheck();
    void checkLandingTransition();
    void startLandingStayCheck();
    void checkLandingStay();
    bool viewIsVisible() const;
    void finish();
    void endBackgroundTask();
    static void stopTimer(std::shared_ptr<platform::Timer>& timer);

    std::weak_ptr<platform::View> view_;
    platform::Subject<MivoLandingObserverState> subject_;
    std::shared_ptr<platform::Application> application_;
    platform::Application::BackgroundTaskIdentifier task_ = platform::Application::kInvalidBackgroundTask;
    std::shared_ptr<platform::Timer> transitionTimer_;
    std::int32_t transitionTicks_ = 0;
    std::shared_ptr<platform::Timer> stayTimer_;
    std::int64_t stayTicks_ = 0;
    double stayInterval_ = 0.0;
    bool staying_ = true;
};

}  // namespace velotra
