#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Cell/VLTLoadMoreView.h>
#include <velotra/platform/UI/TableViewCell.h>

#include <memory>

namespace velotra {

/// Hears that the load-more row came into view (the feed page).
class VELOTRAFEED_EXPORT VLTFeedLoadMoreViewCellDelegate {
public:
    virtual ~VLTFeedLoadMoreViewCellDelegate() = default;
    virtual void loadMore() = 0;
};

/// The feed's load-more row: a 50-point VLTLoadMoreView pinned to its
/// content, built with the cell. Each reuse drops the delegate (the page sets
/// it again), stops the spinner and starts a new visible stretch, so a row
/// still in view after a page arrived asks for the next one. The delegate is
/// held weakly. Main thread only.
class VELOTRAFEED_EXPORT VLTFeedLoadMoreViewCell : public platform::TableViewCell, public VLTLoadMoreViewDelegate {
public:
    VLTFeedLoadMoreViewCell() = default;

    /// Clear background and the load-more view.
    void initialize() override;
    void prepareForReuse() override;

    std::shared_ptr<VLTFeedLoadMoreViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTFeedLoadMoreViewCellDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<VLTLoadMoreView>& loadMoreView() const { return loadMoreView_; }

    /// Passes the request on to the delegate.
    void loadMore() override;
    /// The spinner turns while the page's load is out, and only then.
    void setLoading(bool loading);

    double fittingHeight(double width) const override;
    std::string className() const override { return "VLTFeedLoadMoreViewCell"; }

private:
    std::weak_ptr<VLTFeedLoadMoreViewCellDelegate> delegate_;
    std::shared_ptr<VLTLoadMoreView> loadMoreView_;
};

}  // namespace velotra
