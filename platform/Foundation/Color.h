#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <string>

namespace velotra::platform {

/// A colour as red, green, blue and alpha components, each from 0 to 1.
struct VELOTRAPLATFORM_EXPORT Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color rgba(double red, double green, double blue, double alpha = 1.0);
    static Color clear() { return Color{0, 0, 0, 0}; }

    /// "rgba(r, g, b, a)" with three decimals, for logs and test messages.
    std::string description() const;

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace velotra::platform
