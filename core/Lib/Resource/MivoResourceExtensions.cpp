/*
 * Provides small view, image and attributed-text helpers. stringWithFormat walks the format once,
 * copying the text between placeholders with its own attributes and appending each argument in
 * turn.
 */
#include <velotra/core/Lib/Resource/MivoResourceExtensions.h>

namespace velotra {

void roundCorners(platform::View& view, platform::RectCorner corners, double radius) {
    view.setLayerMask(platform::ShapeMask{view.bounds(), corners, platform::Size{radius, radius}});
}

std::shared_ptr<platform::Image> imageWithColor(const platform::Color& color) {
    return platform::Image::filled(color, platform::Size{1, 1});
}

platform::AttributedString stringWithFormat(const platform::AttributedString& format,
                                            const std::vector<platform::AttributedString>& arguments) {
    static constexpr std::string_view kPlaceholder = "%@";
    const std::string& text = format.string();
    platform::AttributedString out;
    std::size_t next = 0;
    std::size_t at = 0;
    for (;;) {
        std::size_t found = text.find(kPlaceholder, at);
        // The loop ends when no placeholder is left or the arguments run out: "%@ of %@" with the
        // single argument "3" gives "3 of %@".
        if (found == std::string::npos || next >= arguments.size()) break;
        out.append(format.substring(at, found - at));
        out.append(arguments[next++]);
        at = found + kPlaceholder.size();
    }
    out.append(format.substring(at, text.size() - at));
    return out;
}

}  // namespace velotra
