/*
 * Makes a VLTLoadMoreView the feed's load-more row. The view's impression reports come to the
 * cell, which passes them to its weakly held delegate. Each reuse clears the delegate, stops the
 * spinner and resets the view in the shared impression tracker.
 */
#include <velotra/feed/UI/Cell/VLTFeedLoadMoreViewCell.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

namespace {
constexpr double kHeight = 50;
}  // namespace

void VLTFeedLoadMoreViewCell::initialize() {
    setBackgroundColor(platform::Color::clear());
    const auto& content = contentView();
    loadMoreView_ = VLTLoadMoreView::create(content ? content->bounds() : platform::Rect{});
    // Calls shared_from_this, so the cell must already be owned by a shared_ptr when initialize
    // runs; the view then reports its impressions to this cell.
    loadMoreView_->setDelegate(std::static_pointer_cast<VLTFeedLoadMoreViewCell>(shared_from_this()));
    if (!content) return;
    content->addSubview(loadMoreView_);
    loadMoreView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(loadMoreView_, content);
}

void VLTFeedLoadMoreViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    delegate_.reset();
    loadMoreView_->reset();
    // Resets the view's state in the shared impression tracker for the reused row.
    MivoImpressionTracker::sharedInstance().resetView(loadMoreView_);
}

void VLTFeedLoadMoreViewCell::loadMore() {
    if (auto delegate = delegate_.lock()) delegate->loadMore();
}

void VLTFeedLoadMoreViewCell::setLoading(bool loading) {
    // With no load-more view or no spinner, setLoading does nothing.
    const auto& spinner = loadMoreView_ ? loadMoreView_->indicatorView() : nullptr;
    if (!spinner) return;
    if (loading)
        spinner->startAnimating();
    else
        spinner->stopAnimating();
}

// The row is always 50 points tall, whatever the width.
double VLTFeedLoadMoreViewCell::fittingHeight(double) const { return kHeight; }

}  // namespace velotra
