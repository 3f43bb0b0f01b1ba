#pragma once

#include <VelotraPlatformExport.h>

namespace velotra::platform {

/// Geometry in points, as the UI layer measures it.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double width() const { return size.width; }
    double height() const { return size.height; }

    static Rect make(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace velotra::platform
