#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/Foundation/Geometry.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

/// An image, headless: what it was made from and how large it is. Nothing is
/// decoded beyond the size. Shared as std::shared_ptr<Image>; a null pointer is
/// "no image".
struct VELOTRAPLATFORM_EXPORT Image {
    /// The name it was looked up by (empty for images made in code).
    std::string name;
    /// Size in points.
    Size size;
    /// Pixels per point.
    double scale = 1.0;
    /// Set for an image filled with one colour.
    std::optional<Color> fillColor;
    /// The encoded file contents (PNG, JPEG, ...), empty for images made in code.
    std::vector<std::uint8_t> data;
    /// Drawn as a template (its shape in the tint colour of the view showing it).
    bool isTemplate = false;

    /// A copy drawn as a template (true) or as itself (false).
    std::shared_ptr<Image> withTemplateMode(bool templateMode) const;

    /// An image of the given size in points filled with one colour.
    static std::shared_ptr<Image> filled(const Color& color, Size size, double scale = 1.0);

    /// Reads an image file. The size is taken from a PNG, JPEG or GIF header
    /// (pixels divided by `scale`); other formats keep size 0 x 0. Null when
    /// the file cannot be read.
    static std::shared_ptr<Image> fromFile(const std::filesystem::path& path, double scale = 1.0);

    /// An image of encoded bytes whose PNG, JPEG or GIF header gives its size
    /// in pixels (divided by `scale`); null for anything else. Nothing is decoded.
    static std::shared_ptr<Image> fromData(std::vector<std::uint8_t> data, double scale = 1.0);

    /// The pixel size in an image header (PNG, JPEG, GIF), nil when there is none.
    static std::optional<Size> pixelSize(const std::vector<std::uint8_t>& data);
};

}  // namespace velotra::platform
