/*
 * Pins a view to its container's edges with three overloads. The no-inset form and the
 * equal-margin form build an EdgeInsets and forward to the inset form, which leaves the work to
 * LayoutConstraint::pinEdges. A null view or container gives an empty list and no constraints.
 */
#include <velotra/native/Utils/VLTViewLayout.h>

namespace velotra {

std::vector<std::shared_ptr<platform::LayoutConstraint>> edgesToContainer(
    const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& container) {
    return edgesToContainer(view, container, platform::EdgeInsets{});
}

std::vector<std::shared_ptr<platform::LayoutConstraint>> edgesToContainer(
    const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& container, double margin) {
    // A margin of 8 becomes insets of 8 on all four sides.
    return edgesToContainer(view, container, platform::EdgeInsets{margin, margin, margin, margin});
}

std::vector<std::shared_ptr<platform::LayoutConstraint>> edgesToContainer(
    const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& container,
    const platform::EdgeInsets& margin) {
    if (!view || !container) return {};
    return platform::LayoutConstraint::pinEdges(view, container, margin);
}

}  // namespace velotra
