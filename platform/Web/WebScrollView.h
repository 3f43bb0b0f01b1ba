#pragma once

#include <VelotraPlatformExport.h>

#include "platform/UI/View.h"

#include <memory>

namespace velotra::platform {

class WebScrollView;

/// Hears a web view's scroll view.
class VELOTRAPLATFORM_EXPORT WebScrollViewDelegate {
public:
    virtual ~WebScrollViewDelegate() = default;
    /// scrollViewDidScroll: — sent only when the content offset changes.
    virtual void scrollViewDidScroll(WebScrollView& scrollView);
};

/// The scroll view of a web view: content offset (its bounds origin), content
/// size and a weak delegate. Main thread only.
class VELOTRAPLATFORM_EXPORT WebScrollView : public View {
public:
    using View::View;

    Point contentOffset() const { return bounds().origin; }
    /// Moves the bounds origin; the delegate hears it when the offset changed.
    void setContentOffset(Point offset);

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }

    std::shared_ptr<WebScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WebScrollViewDelegate>& delegate) { delegate_ = delegate; }

    std::string className() const override { return "WebScrollView"; }

private:
    Size contentSize_;
    std::weak_ptr<WebScrollViewDelegate> delegate_;
};

}  // namespace velotra::platform
