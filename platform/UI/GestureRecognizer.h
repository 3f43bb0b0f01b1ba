#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velotra::platform {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

/// What a recogniser asks its delegate. Every question is optional: nil
/// means "not answered" (the recogniser goes ahead; no simultaneous recognition).
class VELOTRAPLATFORM_EXPORT GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    /// gestureRecognizer:shouldReceiveTouch: — `location` in the window.
    virtual std::optional<bool> shouldReceiveTouch(GestureRecognizer&, Point) { return std::nullopt; }
    /// gestureRecognizerShouldBegin: — for a pan, asked when the touch first
    /// moves; its translation then is that first movement, so the delegate
    /// can decide by the direction the drag starts in.
    virtual std::optional<bool> shouldBegin(GestureRecognizer&) { return std::nullopt; }
    /// gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:
    virtual std::optional<bool> shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) {
        return std::nullopt;
    }
};

/// A gesture recogniser attached to a view. It only recognises: taps and pans
/// reach it from the window (Window::tap, Window::beginPan), which finds the
/// view under the touch through the hit test. Main thread only.
class VELOTRAPLATFORM_EXPORT GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    /// addTarget:action: — called in order on every state change a gesture
    /// reports (began, changed, ended, cancelled).
    void addTarget(Action action);
    void removeAllTargets() { actions_.clear(); }

    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    std::shared_ptr<View> view() const { return view_.lock(); }
    /// Held weakly.
    void setDelegate(const std::weak_ptr<GestureRecognizerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    /// The touch location in `view`'s coordinates (null: the window's).
    Point locationInView(const View* view) const;

protected:
    /// Sets the state and calls the actions for reported states.
    void setState(GestureState state);
    void setLocation(const std::shared_ptr<View>& root, Point point);
    /// Whether the delegate lets the gesture start (touch and begin questions).
    bool delegateAccepts(Point locationInRoot);
    /// The touch question alone (a touch going down at `locationInRoot`).
    bool delegateAcceptsTouch(Point locationInRoot);
    /// The begin question alone.
    bool delegateAcceptsBegin();
    std::weak_ptr<View> root_;
    Point location_;

private:
    friend class View;
    friend class Window;
    /// A tap at `point` in `root`'s coordinates (see Window::tap).
    static bool dispatchTap(const std::shared_ptr<View>& root, Point point);

    std::vector<Action> actions_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
};

/// Recognises a tap.
class VELOTRAPLATFORM_EXPORT TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;

private:
    friend class GestureRecognizer;
    void recognize(const std::shared_ptr<View>& root, Point point);
};

/// Recognises a pan (drag). The touch goes down (asked: the delegate's touch
/// question) and the pan begins only once it moves: then its own rule
/// (beginsWith) and the delegate's begin question see the first movement, so
/// the direction a drag starts in can decide who takes it. It reports began
/// at that first movement (its translation already that movement), changed
/// at each later point, ended where it lifted with the release velocity.
class VELOTRAPLATFORM_EXPORT PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    /// The movement since the touch went down (or since setTranslation), in
    /// `view`'s coordinate scale (transforms play no part, so any view reads
    /// the same).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;

    /// Which way a movement mostly goes: along the axis it covers more of
    /// (a diagonal, or no movement, goes mostly neither way); mostly downward
    /// is mostly vertical with y growing.
    static bool isMostlyHorizontal(Point movement);
    static bool isMostlyVertical(Point movement);
    static bool isMostlyDownward(Point movement);

protected:
    /// The recogniser's own rule for a pan whose first movement is
    /// `movement`, asked before its delegate; every pan by default.
    virtual bool beginsWith(Point /*movement*/) const { return true; }

private:
    friend class Window;
    /// The touch went down at `point` in `root`'s coordinates. When the
    /// recogniser is disabled or its delegate refuses the touch, it fails and
    /// reports nothing. Answers whether it may begin once the touch moves.
    bool touchDown(const std::shared_ptr<View>& root, Point point);
    /// The touch first moved to `point`: whether the pan may begin (its own
    /// rule, then its delegate). A refused pan fails and reports nothing.
    bool mayBegin(Point point);
    /// Reports began (after mayBegin answered yes).
    void begin();
    void move(Point point);
    void end(Point point, Point velocity);
    void cancel();

    Point start_;
    Point velocity_;
};

}  // namespace velotra::platform
