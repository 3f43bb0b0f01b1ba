#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>

#include <memory>
#include <vector>

namespace velotra::platform {

class PanGestureRecognizer;
class ScrollView;

/// What a scroll view tells its delegate. Every message is optional (the
/// default does nothing).
class VELOTRAPLATFORM_EXPORT ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    /// scrollViewDidScroll: — after every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView&) {}
    /// scrollViewWillBeginDragging: — a pan through the window starts moving
    /// the content (the loop is in tracking mode until the drag ends).
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    /// scrollViewWillEndDragging:withVelocity:targetContentOffset: — with the
    /// content's velocity at the release (points per second; the touch's
    /// velocity with the opposite sign: positive while the offset grows). The
    /// delegate may change `targetContentOffset`, where the scroll comes to rest.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    /// scrollViewDidEndDragging:willDecelerate: — the finger lifted; `willDecelerate`
    /// when the content goes on moving.
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    /// scrollViewDidEndDecelerating: — the content came to rest after a drag's deceleration.
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
};

/// A view whose bounds origin is its content offset: moving the offset moves
/// what its subviews show. Nothing moves by itself: code sets the content
/// offset, and drags arrive through the pan recogniser (the window's pans), a
/// drag that ends coming to rest at once at its target offset. While a drag
/// lasts the main run loop is in its tracking mode (default-mode timers
/// wait). Main thread only.
class VELOTRAPLATFORM_EXPORT ScrollView : public View {
public:
    /// Deceleration rates (decelerationRate): the distance a release with a
    /// velocity v (points per second) carries is v / 1000 * rate / (1 - rate).
    static constexpr double kDecelerationNormal = 0.998;
    static constexpr double kDecelerationFast = 0.99;

    /// A scroll view clips its content to its bounds unless told otherwise.
    ScrollView() { setClipsToBounds(true); }
    explicit ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }
    ~ScrollView() override;

    /// The bounds origin.
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    /// setContentOffset:animated: — the end value applies at once either way.
    void setContentOffset(Point offset, bool animated);
    /// A new bounds origin is a new content offset (didScroll when it changed).
    void setBounds(Rect bounds) override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    /// Room around the content: the offset may go from (-left, -top) to the
    /// content's far edge plus (right, bottom).
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
    /// The smallest and largest offsets a resting scroll may have.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    /// Whether a drag may pull the content past its edges.
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }

    bool isDragging() const { return dragging_; }
    bool isTracking() const { return dragging_; }

    /// Held weakly.
    void setDelegate(const std::weak_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    /// The pan recogniser that drags this scroll view. It is attached to this
    /// view on first use, at the latest when the view enters a window; it may
    /// be disabled, or moved to another view (whose pans then drag this one).
    /// A pan moves the offset by the touch's movement, the other way (a touch
    /// that moves up moves the offset down the content); its release sets the
    /// target offset (targetContentOffset, then the delegate) from the content's
    /// velocity, which is the touch's release velocity with the opposite sign.
    /// It begins only for a pan that takesPanStartingWith allows.
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();
    /// Whether a pan whose first movement is `movement` drags this view: a
    /// view that scrolls along one axis only leaves a pan that starts mostly
    /// along the other axis to the views around it (a horizontal carousel in
    /// a vertical list: an upward drag scrolls the list); any other pan drags it.
    bool takesPanStartingWith(Point movement) const;

    void didMoveToWindow() override;

protected:
    /// Where a drag released with the content moving at `velocity` comes to
    /// rest, before the delegate is asked: `proposed` (the offset the release
    /// carries to), snapped to a page when paging is on (one page on in the
    /// direction of the velocity) and kept within the content.
    virtual Point targetContentOffset(Point proposed, Point velocity) const;
    /// Called after every change of the offset, before the delegate hears it.
    virtual void contentOffsetDidChange() {}

private:
    void beginDragging();
    void dragToOffset(Point offset);
    void endDragging(Point velocity);
    void handlePan(PanGestureRecognizer& pan);
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    double decelerationRate_ = kDecelerationNormal;
    bool dragging_ = false;
    Point dragStartOffset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
};

}  // namespace velotra::platform
