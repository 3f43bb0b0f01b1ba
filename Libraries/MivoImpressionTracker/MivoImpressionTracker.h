#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTrackableView.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Visibility.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velotra::testing {
class MivoImpressionTrackerTestAccess;
}

namespace velotra {

/// The one process-wide visibility ticker. Views that adopt
/// MivoImpressionTrackableView register; every 0.1 s (in the run loop's common
/// mode, so it ticks while the user scrolls) each registered view is tested
/// for visibility and its consecutive visible ticks are counted. The view
/// hears when a visible stretch starts (viewBecomeVisible, queued), when it
/// has been visible long enough (viewDidImpressed, at once) and when it
/// stops being visible (viewBecomeInvisible, queued).
///
/// Visible is what a person can see (platform/UI/Visibility.h): at least the
/// configured share of the view's area, after every clipping ancestor, the
/// window and what paints in front of it. One tick reads each window's tree
/// once (platform::SeenScene), and again after a notice it sends at once.
///
/// A registered view is held weakly: the tracker never keeps a view alive,
/// and a view freed while registered (its window let go with it) is dropped
/// at the next tick, counted for nothing. Registering a view again keeps one
/// entry (its count starts again). Queued notices keep their view alive until
/// they run. The tracker stops in the background and starts again in the
/// foreground, with one timer at any time. A view whose window is hidden is
/// never visible: the tracker says so in one log line per stay in that
/// window. Main thread only.
class VELOTRANATIVE_EXPORT MivoImpressionTracker {
public:
    /// The tick interval: the single-precision 0.1 widened to double.
    static constexpr double kTickInterval = static_cast<double>(0.1f);
    static constexpr double kDefaultMinimumAreaRatio = 0.5;
    static constexpr double kDefaultMinimumDuration = 0.0;

    static MivoImpressionTracker& sharedInstance();

    MivoImpressionTracker(const MivoImpressionTracker&) = delete;
    MivoImpressionTracker& operator=(const MivoImpressionTracker&) = delete;

    /// `configureMinimumDuration:areaRatio:` - the visible time needed for an
    /// impression (seconds; 0 or less means one tick) and the share of the
    /// view's area that must lie inside its window.
    void configure(double minimumDuration, double areaRatio);
    double minimumAreaRatio() const { return minimumAreaRatio_; }
    double minimumDuration() const { return minimumDuration_; }
    /// `minimumDuration` divided by the tick interval, truncated, at least 1.
    std::uint64_t minimumTicksForImpression() const { return minimumTicks_; }

    /// Schedules the tick timer; does nothing while one runs.
    void start();
    void stop();
    /// Whether the tick timer runs.
    bool isEnabled() const;

    /// `registerView:` - a view that does not adopt MivoImpressionTrackableView
    /// is ignored. Starts the timer when it is not running.
    void registerView(const std::shared_ptr<platform::View>& view);
    /// `deregisterView:` - a counted view hears viewBecomeInvisible (queued).
    void deregisterView(const std::shared_ptr<platform::View>& view);
    /// `resetView:` - the registered view's count back to 0, without a notice;
    /// nothing for a view that is not registered.
    void resetView(const std::shared_ptr<platform::View>& view);

    /// Whether `view` is registered (and alive).
    bool isRegistered(const platform::View* view) const;
    std::size_t registeredCount() const { return order_.size(); }
    /// The view's count of consecutive visible ticks (0 when not registered).
    std::uint64_t count(const platform::View* view) const;

    /// `trackImpression` - one tick over the registered views.
    void trackImpression();

    /// `isVisible:` - with the configured area ratio.
    bool isVisible(const platform::View& view) const;
    /// `isVisible:minimumVisibleAreaRatio:hitTest:` - a person can see at
    /// least `ratio` of the view (platform::canBeSeen). Whether the view takes
    /// touches plays no part: `hitTest` is not consulted.
    static bool isVisible(const platform::View& view, double ratio, bool hitTest = true);
    static bool canHit(const platform::View& view);
    /// `visibleRatio:` - the share of the view's area inside its window (NaN
    /// for a view without area or window).
    static double visibleRatio(const platform::View& view);
    static bool isSuperviewVisible(const platform::View& view);

private:
    MivoImpressionTracker();
    struct Entry {
        std::weak_ptr<platform::View> view;
        MivoImpressionTrackableView* trackable = nullptr;  // the view, as registered
        std::uint64_t count = 0;
        bool registered = true;
        bool toldHiddenWindow = false;  // the hidden-window line was written for this stay
    };

    friend class testing::MivoImpressionTrackerTestAccess;
    void observeApplication();
    void appDidEnterBackground();
    void appWillEnterForeground();
    static void queueInvisible(const std::shared_ptr<MivoImpressionTrackableView>& trackable);
    /// Logs once per stay in a window when the view is not visible because its
    /// window is hidden (the host never showed it), unless a registered
    /// ancestor tells of it.
    void tellOfHiddenWindow(Entry& entry, const platform::View& view) const;
    /// Drops the entries whose views are gone.
    void dropFreedViews();

    std::vector<std::shared_ptr<Entry>> order_;
    std::unordered_map<const platform::View*, std::shared_ptr<Entry>> entries_;
    std::shared_ptr<platform::Timer> timer_;
    platform::SeenScene scene_;  // one tick's reading of the windows, its storage kept between ticks
    platform::ObserverToken backgroundObserver_;
    platform::ObserverToken foregroundObserver_;
    double minimumAreaRatio_ = kDefaultMinimumAreaRatio;
    double minimumDuration_ = kDefaultMinimumDuration;
    std::uint64_t minimumTicks_ = 1;
};

}  // namespace velotra
