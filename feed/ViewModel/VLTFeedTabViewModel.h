#pragma once

#include <velotra/feed/ViewModel/VLTFeedViewModelProtocol.h>
#include <velotra/platform/Foundation/Command.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <memory>

namespace velotra {

/// What the three tab view models share: the published rows (one error row
/// until a repository is set), the subscription to the repository's list and
/// the load-more run.
///
/// loadMoreItems does nothing while auto loading is off or while this view
/// model's own load-more fetch runs. A load more that fails, or ends without
/// storing a page, republishes the current rows without their load-more rows.
/// Made and used on the main thread; the subscriptions hold the view model
/// weakly, so nothing but its owner keeps it alive.
class VLTFeedTabViewModel : public VLTFeedViewModelProtocol,
                                               public std::enable_shared_from_this<VLTFeedTabViewModel> {
public:
    VLTFeedTabViewModel();
    VLTFeedTabViewModel(const VLTFeedTabViewModel&) = delete;
    VLTFeedTabViewModel& operator=(const VLTFeedTabViewModel&) = delete;

    void loadMoreItems() override;
    platform::Stream<VLTFeedViewTypes> viewTypes() const override { return viewTypesSubject_.asStream(); }
    /// The rows published last.
    VLTFeedViewTypes currentViewTypes() const { return viewTypesSubject_.value(); }

    std::shared_ptr<VLTFeedConfig> config() const override { return config_; }
    void setConfig(std::shared_ptr<VLTFeedConfig> config) override { config_ = std::move(config); }
    std::shared_ptr<VLTFeedItemRepository> repository() const override { return repository_; }
    void setRepository(std::shared_ptr<VLTFeedItemRepository> repository) override;

protected:
    /// Rows for a list, published.
    virtual void publishViewTypesFromItems(const VLTFeedItems& items) = 0;
    /// The fetch of this tab's next page.
    virtual platform::Signal<int> loadMoreSignal() = 0;

    void publish(VLTFeedViewTypes rows) { viewTypesSubject_.sendNext(std::move(rows)); }
    /// The repository's current list (empty without a repository).
    VLTFeedItems currentItems() const;
    bool autoLoading() const { return config_ && config_->autoLoadingEnabled(); }

    /// Appends the tail: an error row when `shownRows` is 0, else a load-more
    /// row when auto loading is on.
    void appendTail(VLTFeedViewTypes& rows, std::size_t shownRows) const;

private:
    void dropLoadMoreRows();

    platform::BehaviourSubject<VLTFeedViewTypes> viewTypesSubject_;
    std::shared_ptr<VLTFeedConfig> config_;
    std::shared_ptr<VLTFeedItemRepository> repository_;
    platform::ScopedDisposable listSubscription_;
    platform::Command<platform::Nothing, int> loadMore_;
};

}  // namespace velotra
