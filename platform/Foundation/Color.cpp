/*
 * Builds colours with every component clamped into 0 to 1, and formats them as text for logs.
 */
#include <velotra/platform/Foundation/Color.h>

#include <algorithm>
#include <cstdio>

namespace velotra::platform {
namespace {
double clamp01(double v) {
    // NaN fails every comparison, so std::clamp would return it unchanged; v != v catches it
    // first. Otherwise 1.7 becomes 1 and -0.2 becomes 0.
    return v != v ? 0.0 : std::clamp(v, 0.0, 1.0);  // NaN reads as 0
}
}  // namespace

Color Color::rgba(double red, double green, double blue, double alpha) {
    return Color{clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha)};
}

std::string Color::description() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "rgba(%.3f, %.3f, %.3f, %.3f)", red, green, blue, alpha);
    return buf;
}

}  // namespace velotra::platform
