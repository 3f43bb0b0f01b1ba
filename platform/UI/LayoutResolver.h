#pragma once

#include <velotra/VelotraPlatformExport.h>

namespace velotra::platform {

class View;

/// Places the views below `root` from their layout constraints, `root`'s own
/// frame taken as given. View::layoutIfNeeded calls it in every layout pass,
/// after the controller's viewWillLayoutSubviews and before layoutSubviews,
/// except in the pass of a view that an enclosing pass has just placed with
/// everything below it (nothing marked it since): its frames are known. Main
/// thread only. Cost: one sweep over the constraints, linear in the views
/// and their constraints whatever the depth, plus one more sweep for each
/// constraint that refers to a view placed only by a constraint held after it
/// (holders are visited from `root` down, each in activation order).
///
/// The rule: equality constraints are resolved in one pass; there is no
/// general solver.
/// - Placed: each view below `root` that turned
///   translatesAutoresizingMaskIntoConstraints off, directly or under another
///   such view; others keep the frames their owners give them.
/// - Taking part: the active constraints held by `root` and by the placed
///   views that are equalities between two anchors of one axis with
///   multiplier 1, a dimension equal to another dimension of either axis
///   times a multiplier plus a constant (a ratio: height = width x 0.5625,
///   used once the other dimension is known, as any equation is; one marked
///   setTruncatesToWholeNumber takes the whole number toward zero and is
///   solved for its first item only), or a
///   dimension equal to a constant. A dimension at least or at most a
///   constant bounds the intrinsic size (below). Other inequalities and
///   other multipliers take no part: such constraints stay recorded data.
///   Priorities are not read: an equality that takes part is required.
/// - Each axis of a view is fixed by two of leading/trailing (top/bottom),
///   centre and size, each taken from `root`, a guide, a view already placed
///   or a constant; a view is placed once, as soon as what it refers to is
///   known, whatever the order of its constraints. Left and right are leading
///   and trailing.
/// - Two views are compared in their nearest common ancestor's coordinates,
///   in which that ancestor's own top and leading are 0: a container may take
///   its size from its content (container.bottom = content.bottom + 16).
/// - A size the constraints leave open is the view's intrinsic size (labels,
///   images, buttons): widths first, then heights, a wrapping label's height
///   measured at the width it was given; kept within the view's
///   greater-than-or-equal and less-than-or-equal constants of that
///   dimension (a button as wide as its title and at least 64 points).
/// - Collapsed when hidden: a placed view that is hidden and marked
///   setCollapsesWhenHidden (below) takes no space. Its width and height are 0
///   whatever its size constraints say, and the constraints whose first item
///   it is lose their constants, so it sits on the edge it is tied to and
///   what is placed from it closes up: with icon.leading = button.leading + 8
///   and text.leading = icon.trailing + 4, a collapsed icon leaves the text at
///   button.leading + 4. Constraints whose first item is another view keep
///   theirs. Hiding or showing such a view asks its superview for layout.
/// - The safe-area guide is the view inset by its safe-area insets; the
///   layout-margins guide is inset further by its layoutMargins.
/// - Only finite numbers are placed. A constraint whose constant or
///   multiplier is not finite, or whose value is not (1e308 + 1e308), takes
///   no part, as if it were not there, and one "Layout:" line names its first
///   item (once per constraint). A view whose frame would not be finite (an
///   origin, a size or a far edge: an edge at 1e308 and a width of 1e308)
///   keeps its frame.
/// - A view left unresolved, or whose constraints disagree, keeps its frame,
///   and one log line names it (once, until it is placed again).
/// - Which pass follows a change: activating, deactivating or changing a
///   constraint, hiding a collapsing view and a new intrinsic size mark the
///   nearest view above the change placed by its frame
///   (View::setNeedsLayoutUpToFramedView), whose pass places everything
///   below it: a container sized from its content grows and shrinks with it.
VELOTRAPLATFORM_EXPORT void resolveConstraints(View& root);

/// Marks `view` (owned by a std::shared_ptr) as taking no space while it is
/// hidden, or unmarks it; a hidden view's superview is asked for layout.
/// View::setHidden asks the superview of a marked view for layout. Main
/// thread only.
VELOTRAPLATFORM_EXPORT void setCollapsesWhenHidden(View& view, bool collapses);
/// Whether `view` is marked; false unless set.
VELOTRAPLATFORM_EXPORT bool collapsesWhenHidden(const View& view);

}  // namespace velotra::platform
