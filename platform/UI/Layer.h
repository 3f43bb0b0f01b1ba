#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/Foundation/Geometry.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

/// A path as a record of how it was made (nothing is rasterised).
struct VELOTRAPLATFORM_EXPORT Path {
    enum class Kind { Rect, RoundedRect, Ellipse, Arc };
    Kind kind = Kind::Rect;
    /// The rectangle of Rect, RoundedRect and Ellipse.
    Rect rect;
    /// Rounded corners and their radii (RoundedRect).
    RectCorner corners = RectCorner::None;
    Size cornerRadii;
    /// Centre, radius and angles in radians of an Arc.
    Point center;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = true;

    static Path rectangle(Rect rect) { return make(Kind::Rect, rect); }
    static Path roundedRect(Rect rect, double radius) {
        return roundedRect(rect, RectCorner::All, Size{radius, radius});
    }
    static Path roundedRect(Rect rect, RectCorner corners, Size radii) {
        Path p = make(Kind::RoundedRect, rect);
        p.corners = corners;
        p.cornerRadii = radii;
        return p;
    }
    static Path ellipse(Rect rect) { return make(Kind::Ellipse, rect); }
    static Path make(Kind kind, Rect rect) {
        Path p;
        p.kind = kind;
        p.rect = rect;
        return p;
    }
    static Path arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
        Path p;
        p.kind = Kind::Arc;
        p.center = center;
        p.radius = radius;
        p.startAngle = startAngle;
        p.endAngle = endAngle;
        p.clockwise = clockwise;
        p.rect = Rect::make(center.x - radius, center.y - radius, 2 * radius, 2 * radius);
        return p;
    }
    friend bool operator==(const Path&, const Path&) = default;
};

/// A mask shaped as a rectangle whose chosen corners are rounded with the given
/// radii (horizontal and vertical). What a view's layer is clipped to.
struct ShapeMask {
    Rect rect;
    RectCorner corners = RectCorner::None;
    Size cornerRadii;
    friend bool operator==(const ShapeMask&, const ShapeMask&) = default;
};

class LayerAnimation;

/// A layer: a bag of the drawing properties a view or a screen sets (corner
/// radius, border, shadow, mask, sublayers), nothing drawn. Animations added
/// to it are records whose presentation value follows the clock. Main thread.
class VELOTRAPLATFORM_EXPORT Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    Rect bounds() const { return Rect{{}, frame_.size}; }

    double cornerRadius = 0;
    bool masksToBounds = false;
    double borderWidth = 0;
    std::optional<Color> borderColor;
    std::optional<Color> backgroundColor;
    double opacity = 1;
    std::optional<Color> shadowColor;
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    std::optional<Path> shadowPath;
    AffineTransform transform;
    /// A layer whose shape clips this one.
    std::shared_ptr<Layer> mask;
    /// The rounded-rectangle mask set by roundCorners-style helpers.
    std::optional<ShapeMask> shapeMask;

    /// Sublayers, back to front; a layer is in one superlayer at most.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();

    /// addAnimation:forKey: — a later animation under the same key replaces
    /// the earlier one. Its begin time is now on the platform clock.
    void addAnimation(const std::shared_ptr<LayerAnimation>& animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<LayerAnimation> animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    /// The value of an animatable key path ("opacity", "cornerRadius",
    /// "strokeEnd", "strokeStart", "lineWidth", "transform.scale") as the model
    /// holds it, nil for an unknown key path.
    virtual std::optional<double> modelValue(const std::string& keyPath) const;
    virtual void setModelValue(const std::string& keyPath, double value);
    /// The value on screen now: the running animation of that key path
    /// interpolated on the clock, else the model value.
    std::optional<double> presentationValue(const std::string& keyPath) const;
    /// True while an animation of this layer has not ended on the clock.
    bool hasRunningAnimation() const;

private:
    Rect frame_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    std::vector<std::pair<std::string, std::shared_ptr<LayerAnimation>>> animations_;
};

/// A layer that strokes and fills a path.
class VELOTRAPLATFORM_EXPORT ShapeLayer : public Layer {
public:
    std::optional<Path> path;
    std::optional<Color> fillColor = Color{0, 0, 0, 1};
    std::optional<Color> strokeColor;
    double lineWidth = 1;
    double strokeStart = 0;
    double strokeEnd = 1;

    std::optional<double> modelValue(const std::string& keyPath) const override;
    void setModelValue(const std::string& keyPath, double value) override;
};

}  // namespace velotra::platform
