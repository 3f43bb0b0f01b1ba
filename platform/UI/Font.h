#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <string>

namespace velotra::platform {

/// A font as a value: a name and a point size. Nothing is rasterised; the
/// text measurer reads the size.
struct VELOTRAPLATFORM_EXPORT Font {
    std::string name = ".System";
    double pointSize = 17;
    bool bold = false;

    /// The regular system font of `size` points.
    static Font system(double size) { return Font{".System", size, false}; }
    /// The bold system font of `size` points.
    static Font boldSystem(double size) { return Font{".System-Bold", size, true}; }
    /// A font by name.
    static Font named(std::string name, double size) { return Font{std::move(name), size, false}; }

    /// The height of one line: 1.2 times the point size.
    double lineHeight() const { return pointSize * 1.2; }

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace velotra::platform
