#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTrackableView.h>
#include <velotra/platform/UI/View.h>

#include <memory>

namespace velotra {

namespace platform {
class ActivityIndicatorView;
class Window;
}  // namespace platform

/// Hears that a load-more view came into view.
class VELOTRAFEED_EXPORT VLTLoadMoreViewDelegate {
public:
    virtual ~VLTLoadMoreViewDelegate() = default;
    virtual void loadMore() = 0;
};

/// The spinner at the end of a feed list that asks for the next page when it
/// comes into view: while it is in a window it is tracked by the shared
/// impression tracker, which reports it once per visible stretch; it then
/// starts its spinner and tells its delegate. It leaves the tracker when it
/// leaves its window, so a closed list keeps nothing alive through it. The
/// delegate is held weakly. Main thread only.
class VELOTRAFEED_EXPORT VLTLoadMoreView : public platform::View, public MivoImpressionTrackableView {
public:
    static std::shared_ptr<VLTLoadMoreView> create(platform::Rect frame = {});
    explicit VLTLoadMoreView(platform::Rect frame = {});
    /// Adds the spinner with the view's initial frame.
    virtual void initialize();

    std::shared_ptr<VLTLoadMoreViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTLoadMoreViewDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<platform::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }

    /// `reset` - stops the spinner.
    void reset();

    bool shouldTrackImpression() override { return true; }
    /// Starts the spinner, then tells the delegate.
    void viewDidImpressed() override;

    void didMoveToWindow() override;
    std::string className() const override { return "VLTLoadMoreView"; }

private:
    std::weak_ptr<VLTLoadMoreViewDelegate> delegate_;
    std::shared_ptr<platform::ActivityIndicatorView> indicatorView_;
};

}  // namespace velotra
