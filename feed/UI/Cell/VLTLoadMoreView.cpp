/*
 * create constructs the view and then calls initialize, which adds the spinner. The shared
 * impression tracker calls viewDidImpressed, which starts the spinner and asks the delegate for
 * more. didMoveToWindow registers the view with the tracker while it is in a window and
 * deregisters it when it leaves.
 */
#include <velotra/feed/UI/Cell/VLTLoadMoreView.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/Window.h>

namespace velotra {

std::shared_ptr<VLTLoadMoreView> VLTLoadMoreView::create(platform::Rect frame) {
    auto view = std::make_shared<VLTLoadMoreView>(frame);
    // Because initialize runs after construction, a subclass override of it is reached. A view
    // built with the constructor alone has no spinner.
    view->initialize();
    return view;
}

VLTLoadMoreView::VLTLoadMoreView(platform::Rect frame) : View(frame) {}

void VLTLoadMoreView::initialize() {
    indicatorView_ = std::make_shared<platform::ActivityIndicatorView>();
    // The spinner takes the view's frame at that moment; it is not laid out again here.
    indicatorView_->setFrame(frame());
    addSubview(indicatorView_);
}

void VLTLoadMoreView::reset() {
    if (indicatorView_) indicatorView_->stopAnimating();
}

void VLTLoadMoreView::viewDidImpressed() {
    if (indicatorView_) indicatorView_->startAnimating();
    if (auto delegate = delegate_.lock()) delegate->loadMore();
}

void VLTLoadMoreView::didMoveToWindow() {
    View::didMoveToWindow();
    auto& tracker = MivoImpressionTracker::sharedInstance();
    // Each move into a window registers the view and starts the tracker. Leaving deregisters it
    // only if it is registered.
    if (window()) {
        tracker.registerView(shared_from_this());
        tracker.start();
    } else if (tracker.isRegistered(this)) {
        tracker.deregisterView(shared_from_this());
    }
}

}  // namespace velotra
