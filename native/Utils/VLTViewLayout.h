#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>

#include <memory>
#include <vector>

namespace velotra {

/// Edge pinning (views, category Layout). Each adds four constraints to the
/// container, in this order: the view's top = container's top + top inset;
/// leading = container's leading + left inset; width = container's width -
/// (left + right); height = container's height - (top + bottom). The caller
/// turns the view's autoresizing constraints off itself. Answers the four.

/// `edgesToContainer:` - no insets.
VELOTRANATIVE_EXPORT std::vector<std::shared_ptr<platform::LayoutConstraint>> edgesToContainer(
    const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& container);
/// `edgesToContainer:withEqualMargin:` - `margin` on all four sides.
VELOTRANATIVE_EXPORT std::vector<std::shared_ptr<platform::LayoutConstraint>> edgesToContainer(
    const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& container, double margin);
/// `edgesToContainer:withMargin:` - insets top, left, bottom, right.
VELOTRANATIVE_EXPORT std::vector<std::shared_ptr<platform::LayoutConstraint>> edgesToContainer(
    const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& container,
    const platform::EdgeInsets& margin);

}  // namespace velotra
