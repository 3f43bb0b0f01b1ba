#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/AttributedString.h>
#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/View.h>

#include <memory>
#include <vector>

namespace velotra {

/// `roundCorners:radius:` on a view: masks the view's layer with a rectangle
/// of its current bounds whose given corners are rounded with `radius` on both
/// axes. The mask does not follow later bounds changes: call it again from the
/// layout pass.
VELOTRA_EXPORT void roundCorners(platform::View& view, platform::RectCorner corners, double radius);

/// `imageWithColor:`: a 1 x 1 point image filled with the colour.
VELOTRA_EXPORT std::shared_ptr<platform::Image> imageWithColor(const platform::Color& color);

/// `stringWithFormat:` on attributed text: the format with each "%@" replaced,
/// in order, by the next argument with the argument's own attributes; the rest
/// keeps the format's attributes. One pass over the format: a "%@" inside an
/// inserted argument stays text, and a "%@" left without an argument stays as
/// it is. Arguments beyond the placeholders are not used.
VELOTRA_EXPORT platform::AttributedString stringWithFormat(const platform::AttributedString& format,
                                                           const std::vector<platform::AttributedString>& arguments);

}  // namespace velotra
