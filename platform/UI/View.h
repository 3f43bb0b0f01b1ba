#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/Layer.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

class GestureRecognizer;
class ViewController;
class Window;

/// Options of View::animate (recorded; the end values apply at once).
enum class AnimationOptions : std::uint32_t {
    None = 0,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    CurveEaseInOut = 0,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
};
constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
    return static_cast<AnimationOptions>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

/// A headless view: the state a screen gives it, nothing drawn. Views have
/// identity and are shared as std::shared_ptr<View>; they are made and used on
/// the main thread.
///
/// Geometry: `frame` is in the superview's coordinates, `bounds` in the view's
/// own; the bounds origin shifts what the subviews show (a scroll view's
/// content offset is its bounds origin) and every conversion honours it.
/// Transforms are recorded and play no part in conversion or hit testing.
///
/// Tree: the superview is held weakly, subviews strongly, back to front. Every
/// change of a view's window sends willMoveToWindow/didMoveToWindow to each
/// view of the moved subtree, once.
class VELOTRAPLATFORM_EXPORT View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // MARK: Geometry

    /// Position and size in the superview's coordinates.
    Rect frame() const { return frame_; }
    /// Changing the frame resizes the bounds and keeps their origin; a new
    /// size asks for layout.
    virtual void setFrame(Rect frame);

    /// The view's own coordinates: origin (0, 0) unless set, size of the frame.
    Rect bounds() const { return bounds_; }
    /// Changing the bounds resizes the frame around its centre.
    virtual void setBounds(Rect bounds);

    /// The frame's centre, in the superview's coordinates.
    Point center() const { return Point{frame_.midX(), frame_.midY()}; }
    void setCenter(Point center);

    /// Recorded; plays no part in geometry.
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // MARK: Appearance

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    /// Tint for template images and controls; inherited from the superview when unset.
    std::optional<Color> tintColor() const;
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
    /// Whether what the view itself shows paints over its whole area, whatever
    /// its background colour: an image view showing a picture, a web view
    /// (taken as opaque: neither knows what its picture or page leaves
    /// see-through). Plain views: no. Read by platform::seenShare.
    virtual bool contentPaintsWholeArea() const { return false; }
    /// How the content fills the bounds (an image view's image, ...).
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }

    /// The view's layer (always present).
    const std::shared_ptr<Layer>& layer() const { return layer_; }

    /// The mask of the view's layer, if any. It is a snapshot: a later bounds
    /// change does not update it.
    const std::optional<ShapeMask>& layerMask() const { return layer_->shapeMask; }
    void setLayerMask(std::optional<ShapeMask> mask) { layer_->shapeMask = std::move(mask); }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    /// This view when its tag matches, else the first match in a depth-first
    /// walk of the subviews (back to front).
    std::shared_ptr<View> viewWithTag(int tag);

    /// Whether the view takes touches. Plain views: true; labels and image views: false.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    /// An identifier for tests and the description (accessibilityIdentifier).
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    // MARK: Tree

    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    /// The nearest ancestor (or this view) that is a Window, else null. O(1):
    /// kept up to date as views move between windows.
    std::shared_ptr<Window> window() const;

    /// Adds `view` in front of the others (taking it from its former superview).
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    /// True when this view is `view` or one of its descendants.
    bool isDescendantOf(const View& view) const;

    /// Called on every view of a subtree whose window changes: before, with
    /// the new window (null when leaving), and after. Subclasses extend.
    virtual void willMoveToWindow(const std::shared_ptr<Window>& newWindow);
    virtual void didMoveToWindow();
    /// Called on the moved view itself when its superview changes.
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview);
    virtual void didMoveToSuperview();
    virtual void didAddSubview(const std::shared_ptr<View>& subview);
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview);

    /// The controller whose root view this is, if any.
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }
    /// The first controller up the responder chain: this view's controller,
    /// else its superview's, and so on.
    std::shared_ptr<ViewController> nearestViewController() const;

    // MARK: Layout

    void setNeedsLayout();
    /// Asks for layout of this view and of the nearest view at or above it
    /// whose frame its constraints do not set: the first one placed by its
    /// frame (translatesAutoresizingMaskIntoConstraints on) or the top of the
    /// tree. That view's pass places every constraint-placed view below it, so
    /// a change here (a constant, a collapse, a new intrinsic size) also moves
    /// and resizes a container sized from its content. O(depth of the
    /// constraint-placed chain above this view).
    void setNeedsLayoutUpToFramedView();
    bool needsLayout() const { return needsLayout_; }
    /// Lays this view out when asked to (constraints, then layoutSubviews), then
    /// its subviews. A view that an enclosing pass has just placed, with its
    /// own constraint-placed views, and that nothing marked since, does not
    /// resolve its constraints again: each view of a deep constrained tree is
    /// resolved once per layout turn.
    void layoutIfNeeded();
    /// Positions the subviews; the default does nothing.
    virtual void layoutSubviews();

    /// The size the content wants; kNoIntrinsicMetric on an axis without one.
    static constexpr double kNoIntrinsicMetric = -1;
    virtual Size intrinsicContentSize() const;
    /// The content's size changed: setNeedsLayoutUpToFramedView().
    void invalidateIntrinsicContentSize() { setNeedsLayoutUpToFramedView(); }
    /// The size that fits best within `size`; the default is the current size.
    virtual Size sizeThatFits(Size size) const;
    /// Resizes the view to sizeThatFits(current size), keeping its origin.
    void sizeToFit();

    /// Insets that keep content clear of the window's edges (notch, home
    /// indicator): the window's insets where they overlap this view.
    EdgeInsets safeAreaInsets() const;
    EdgeInsets layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }
    /// Whether the view is placed by hand (true) or from its constraints (false).
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on) { translatesAutoresizing_ = on; }

    /// The active constraints this view holds (see LayoutResolver.h): those
    /// added to it and those activated with it as their views' nearest
    /// common ancestor.
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    /// Activates `constraint` with this view as its holder (addConstraint:),
    /// taking it off the view that held it before, and asks for layout as
    /// activating does. Nothing when this view holds it already.
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    /// Takes `constraint` off this view and deactivates it (nothing when this
    /// view does not hold it); activating it again puts it back.
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);

    /// Anchors of the view's own rectangle, or of one of its guides.
    LayoutAnchor anchor(LayoutAttribute attribute, LayoutGuideKind guide = LayoutGuideKind::View) const;
    LayoutAnchor topAnchor() const { return anchor(LayoutAttribute::Top); }
    LayoutAnchor bottomAnchor() const { return anchor(LayoutAttribute::Bottom); }
    LayoutAnchor leadingAnchor() const { return anchor(LayoutAttribute::Leading); }
    LayoutAnchor trailingAnchor() const { return anchor(LayoutAttribute::Trailing); }
    LayoutAnchor leftAnchor() const { return anchor(LayoutAttribute::Left); }
    LayoutAnchor rightAnchor() const { return anchor(LayoutAttribute::Right); }
    LayoutAnchor centerXAnchor() const { return anchor(LayoutAttribute::CenterX); }
    LayoutAnchor centerYAnchor() const { return anchor(LayoutAttribute::CenterY); }
    LayoutAnchor widthAnchor() const { return anchor(LayoutAttribute::Width); }
    LayoutAnchor heightAnchor() const { return anchor(LayoutAttribute::Height); }
    /// Pinned by LayoutConstraint::pinEdges: the insets its frame keeps from the superview's bounds.
    const std::optional<EdgeInsets>& pinnedInsets() const { return pinnedInsets_; }

    // MARK: Conversion

    /// Converts a point in this view's coordinates into `view`'s (null: this
    /// view's window, or the top of its tree when it has none). Views in
    /// different trees meet in screen coordinates (each top view's frame).
    Point convertPointTo(Point point, const View* view) const;
    Point convertPointFrom(Point point, const View* view) const;
    Rect convertRectTo(Rect rect, const View* view) const;
    Rect convertRectFrom(Rect rect, const View* view) const;

    // MARK: Hit testing and gestures

    /// The deepest view that takes a touch at `point` (this view's
    /// coordinates): none when hidden, interaction off, alpha <= 0.01 or the
    /// point outside the bounds; else the front-most subview that takes it,
    /// else this view.
    virtual std::shared_ptr<View> hitTest(Point point);
    /// Whether `point` lies in the bounds (min <= p < max).
    virtual bool pointInside(Point point) const;

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    /// A view that handles a tap itself (controls) answers true; the tap then
    /// goes no further. `point` is in this view's coordinates.
    virtual bool handleTap(Point point);

    // MARK: Animation

    /// animateWithDuration:animations:completion: — runs `changes` at once (the
    /// end values apply immediately) and calls `completion(true)` on the run
    /// loop after `duration` on the clock (a later turn when the duration is 0).
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    /// animateWithDuration:delay:options:animations:completion: — as animate()
    /// (the end values apply at once); the completion comes `delay` + `duration`
    /// later. The options change nothing here.
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& changes, std::function<void(bool finished)> completion = {});
    /// Runs `changes` with animations off (performWithoutAnimation:).
    static void performWithoutAnimation(const std::function<void()>& changes);
    /// The duration of the innermost animate() whose changes are running now, else nil.
    static std::optional<double> currentAnimationDuration();

    // MARK: Description

    /// The subtree as indented text, one view per line: class name, frame,
    /// hidden/alpha, and what describeContent() adds (text, image name).
    std::string description() const;
    /// The class name shown in the description.
    virtual std::string className() const;

protected:
    /// Extra details for the description line, e.g. "text=\"Hi\"".
    virtual std::string describeContent() const;

private:
    friend class LayoutConstraint;
    friend class ViewController;
    friend class Window;
    friend struct LayoutPassAccess;
    void applyPins();
    void refreshWindow();
    void insertAt(const std::shared_ptr<View>& view, std::size_t index);
    void insertNextTo(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling, bool above);
    void detachFromSuperview();
    void describeInto(std::string& out, int depth) const;
    Point toScreen(Point p) const;
    Point fromScreen(Point p) const;

    Rect frame_;
    Rect bounds_;
    AffineTransform transform_;
    bool hidden_ = false;
    double alpha_ = 1;
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::shared_ptr<Layer> layer_;
    int tag_ = 0;
    std::string accessibilityIdentifier_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<ViewController> viewController_;
    bool needsLayout_ = true;
    bool placedByEnclosingPass_ = false;  // see layoutIfNeeded
    bool isWindow_ = false;
    std::weak_ptr<Window> window_;  // the nearest Window above, when this is not one
    EdgeInsets layoutMargins_{8, 8, 8, 8};
    bool translatesAutoresizing_ = true;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::optional<EdgeInsets> pinnedInsets_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;

protected:
    bool userInteractionEnabled_ = true;
};

}  // namespace velotra::platform
