#pragma once

#include <VelotraPlatformExport.h>

#include "platform/Foundation/Color.h"
#include "platform/Foundation/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace velotra::platform {

/// Corners of a rectangle, combinable with |.
enum class RectCorner : std::uint8_t {
    None = 0,
    TopLeft = 1 << 0,
    TopRight = 1 << 1,
    BottomLeft = 1 << 2,
    BottomRight = 1 << 3,
    All = 0x0f,
};

constexpr RectCorner operator|(RectCorner a, RectCorner b) {
    return static_cast<RectCorner>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr RectCorner operator&(RectCorner a, RectCorner b) {
    return static_cast<RectCorner>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool contains(RectCorner set, RectCorner corner) {
    return (set & corner) == corner && corner != RectCorner::None;
}

/// A mask shaped as a rectangle whose chosen corners are rounded with the given
/// radii (horizontal and vertical). What a view's layer is clipped to.
struct ShapeMask {
    Rect rect;
    RectCorner corners = RectCorner::None;
    Size cornerRadii;
    friend bool operator==(const ShapeMask&, const ShapeMask&) = default;
};

/// A headless view: the state a screen gives it, nothing drawn. Views have
/// identity and are shared as std::shared_ptr<View>; they are made and used on
/// the main thread.
class VELOTRAPLATFORM_EXPORT View : public std::enable_shared_from_this<View> {
public:
    View() = default;
    explicit View(Rect frame);
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    /// Position and size in the superview's coordinates.
    Rect frame() const { return frame_; }
    /// Changing the frame resizes the bounds and keeps their origin.
    void setFrame(Rect frame);

    /// The view's own coordinates: origin (0, 0) unless set, size of the frame.
    Rect bounds() const { return bounds_; }
    /// Changing the bounds resizes the frame around its centre.
    void setBounds(Rect bounds);

    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }

    /// The mask of the view's layer, if any. It is a snapshot: a later bounds
    /// change does not update it.
    const std::optional<ShapeMask>& layerMask() const { return layerMask_; }
    void setLayerMask(std::optional<ShapeMask> mask) { layerMask_ = std::move(mask); }

private:
    Rect frame_;
    Rect bounds_;
    std::optional<Color> backgroundColor_;
    std::optional<ShapeMask> layerMask_;
};

}  // namespace velotra::platform
