#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/Application.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace velotra::platform {

class View;
class Window;

/// The one answer to "can a person see this view now". Everything that pays
/// or counts for what a person saw asks it (the landing stay, the video's
/// autoplay and play time, the impression), so that all of them agree.
///
/// The rule, as seenShare(const SeenFacts&) states it:
/// - Gates (any one failing: nothing is seen, share 0): the view and every
///   view above it up to its window are shown: none is hidden, and the
///   view's alpha times every ancestor's and the window's is above 0.01 (the
///   hit test's threshold: what is drawn through transparent ancestors fades
///   with each of them); the window is shown; no controller is
///   presented over the controller that shows the view, whatever its
///   presentation style (a sheet, an alert and the kit's own dialogs
///   included: what a presentation leaves showing at its edges is not
///   looked at); the application is active.
/// - Area: where the view's bounds are drawn, in its window's coordinates
///   (moved and scaled by its transform and its ancestors', about each
///   view's centre; a turn is left out, as a screen that turns a view sets
///   its frame to where it goes), cut by where every ancestor that clips to
///   its bounds is drawn and by the window's bounds.
/// - Covers: what paints over that area is taken off it. A view in front
///   (later in drawing order: after the view's subtree) paints where it is
///   shown with a background colour that is not clear (alpha above 0), or,
///   for an image view, with a picture (taken as opaque: an image knows only
///   its size), or, for a web view, always (its page is taken as opaque: a
///   web view here draws nothing and knows nothing of what a page paints),
///   whether it takes touches or not; a clear container in front covers
///   nothing itself, only what in it paints. Every shown window above the
///   view's window covers its frame, whichever window is key (the key
///   window takes input; the one shown last is drawn in front).
/// - The share is what is left of the area, over the drawn area or, for a
///   view drawn smaller than its own size, over its own bounds' area (a view
///   shrunk to a speck shows almost nothing of itself); 0 for a view drawn
///   without area. It is rounded to nine decimal places, so a view exactly
///   at a border (half of it showing, at a position in fractions of a point)
///   reads the border, not a hair below it.
///
/// Main thread only, as the views it reads.
struct SeenFacts {
    /// The view and every view above it up to the window: not hidden, alphas together above 0.01.
    bool shown = false;
    /// The window is shown (and not transparent).
    bool windowShown = false;
    /// A controller is presented over the one that shows the view.
    bool presentedOver = false;
    ApplicationState applicationState = ApplicationState::Active;
    /// Where the view's bounds are drawn, in its window's coordinates, after
    /// every transform on the way.
    Rect area;
    /// The area of the view's bounds at its own size, before any transform (0:
    /// the drawn area's). A view drawn smaller than its own size shows that
    /// much less of itself.
    double ownArea = 0;
    /// The rectangles that clip it (clipping ancestors, the window's bounds), same coordinates.
    std::vector<Rect> clips;
    /// What views in front paint, same coordinates (each already cut by its own clipping ancestors).
    std::vector<Rect> covers;
    /// The frames of the shown windows above the view's window, in its coordinates.
    std::vector<Rect> windowsAbove;
};

/// The share (0 to 1) of `facts.area` a person can see, by the rule above.
/// Pure: reads only its argument. Cost: linear in the clips, and quadratic
/// in the covers that meet the clipped area (a sweep over their edges).
VELOTRAPLATFORM_EXPORT double seenShare(const SeenFacts& facts);

/// The windows shown now, back to front: a window comes in front of the
/// others when it is shown (Window::setHidden(false)) or made key
/// (Window::makeKeyAndVisible). Defined with the windows.
VELOTRAPLATFORM_EXPORT std::vector<std::shared_ptr<Window>> shownWindows();

/// The facts of `view` as its tree, its window, the shown windows and the
/// application hold them now. A view outside any window is not shown.
/// Cost: one walk of the view's window (a SeenScene reads it once for many
/// views).
VELOTRAPLATFORM_EXPORT SeenFacts seenFacts(const View& view);

/// The share of `view`'s area a person can see now: seenShare(seenFacts(view)).
VELOTRAPLATFORM_EXPORT double seenShare(const View& view);

/// Whether a person can see some of `view` now and at least `minShare` of
/// its area (a share above 0 and at least `minShare`; never when `minShare`
/// is not a number).
VELOTRAPLATFORM_EXPORT bool canBeSeen(const View& view, double minShare);

/// Reads each window's tree once for many questions: a ticker that asks
/// about many views of one window in one turn asks through one scene. The
/// scene answers as the trees were when it first read them; after a change to
/// a tree (a view moved, hidden or resized, a callback that may have done
/// so), forget() it or make another. The application's state, the windows
/// above and the presentations are read at each
/// question. A scene kept and forgotten at each turn reuses its storage.
/// Main thread only.
class VELOTRAPLATFORM_EXPORT SeenScene {
public:
    SeenScene();
    ~SeenScene();
    SeenScene(const SeenScene&) = delete;
    SeenScene& operator=(const SeenScene&) = delete;

    SeenFacts facts(const View& view);
    double share(const View& view);
    bool canBeSeen(const View& view, double minShare);
    /// Drops what was read: the next question reads the trees again.
    void forget();

private:
    struct WindowTree;
    const WindowTree& treeOf(const std::shared_ptr<Window>& window);
    void factsInto(const View& view, SeenFacts& facts);
    std::vector<std::unique_ptr<WindowTree>> trees_;  // the first read_ hold what was read; the rest wait for reuse
    std::size_t read_ = 0;
    SeenFacts scratch_;
};

}  // namespace velotra::platform
