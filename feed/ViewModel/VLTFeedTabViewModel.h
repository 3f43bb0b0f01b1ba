#pragma once

#include <velotra/feed/ViewModel/VLTFeedRetryBackOff.h>
#include <velotra/feed/ViewModel/VLTFeedViewModelProtocol.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

namespace platform {
class Timer;
}  // namespace platform

/// What the three tab view models share: the published rows (one error row
/// until a repository is set), the subscription to the repository's list and
/// the tab's loads.
///
/// One load runs at a time. loadMoreItems does nothing while auto loading is
/// off; asked while a load for the same selection runs, it does nothing
/// either; asked while a load for another selection runs (a category was
/// chosen meanwhile), it runs as soon as that load has ended.
///
/// A load that ends paging (the empty-page error, code 4, or no value)
/// republishes the current rows without their load-more rows. A load that
/// fails otherwise (a time-out, a server error) keeps them: the row asks
/// again when it is seen again. After a load that stored no page, the next
/// load of the same selection waits out a back-off (VLTFeedRetryBackOff); one
/// asked meanwhile runs when the back-off ends.
///
/// retry() (the tab selected again, the app back in the foreground) runs the
/// tab's load again when the tab shows nothing but its error row or its last
/// load failed, also with auto loading off, at most once per back-off.
///
/// loadState() tells the page what the loads do: Loading exactly while a
/// request is out (a load asked during a back-off waits without it), then
/// BackingOff after a failed load, and RetryDue once that back-off is over
/// with no load run meanwhile; the page then asks again if it is shown. A
/// stored page or the end of paging makes it Idle.
///
/// Made and used on the main thread; the subscriptions and timers hold the
/// view model weakly, so nothing but its owner keeps it alive.
class VLTFeedTabViewModel : public VLTFeedViewModelProtocol,
                                               public std::enable_shared_from_this<VLTFeedTabViewModel> {
public:
    VLTFeedTabViewModel();
    VLTFeedTabViewModel(const VLTFeedTabViewModel&) = delete;
    VLTFeedTabViewModel& operator=(const VLTFeedTabViewModel&) = delete;

    void loadMoreItems() override;
    void retry() override;
    platform::Stream<VLTFeedViewTypes> viewTypes() const override { return viewTypesSubject_.asStream(); }
    platform::Stream<VLTFeedLoadState> loadState() const override { return loadStateSubject_.asStream(); }
    VLTFeedLoadState currentLoadState() const { return loadStateSubject_.value(); }
    /// The rows published last.
    VLTFeedViewTypes currentViewTypes() const { return viewTypesSubject_.value(); }

    std::shared_ptr<VLTFeedConfig> config() const override { return config_; }
    void setConfig(std::shared_ptr<VLTFeedConfig> config) override { config_ = std::move(config); }
    std::shared_ptr<VLTFeedItemRepository> repository() const override { return repository_; }
    void setRepository(std::shared_ptr<VLTFeedItemRepository> repository) override;

protected:
    /// Rows for a list, published.
    virtual void publishViewTypesFromItems(const VLTFeedItems& items) = 0;
    /// Rows for a list that is the one the current rows were made from with
    /// items appended (from index `from` on), published; false when the tab
    /// makes its rows from the whole list again (the default).
    virtual bool appendViewTypesFromItems(const VLTFeedItemList& items, std::size_t from) {
        (void)items;
        (void)from;
        return false;
    }
    /// The fetch of this tab's next page.
    virtual platform::Signal<int> loadMoreSignal() = 0;
    /// The fetch a retry runs (the next page, unless a tab says otherwise).
    virtual platform::Signal<int> retrySignal() { return loadMoreSignal(); }
    /// The selection the tab's loads are for now (none: all).
    virtual std::optional<std::string> loadSelection() const { return std::nullopt; }

    void publish(VLTFeedViewTypes rows) { viewTypesSubject_.sendNext(std::move(rows)); }
    /// The repository's current list (empty without a repository).
    VLTFeedItems currentItems() const;
    bool autoLoading() const { return config_ && config_->autoLoadingEnabled(); }

    /// Appends the tail: an error row when `shownRows` is 0, else a load-more
    /// row when auto loading is on.
    void appendTail(VLTFeedViewTypes& rows, std::size_t shownRows) const;

private:
    enum class Load { More, Retry };
    enum class Outcome { Stored, Ended, Failed };

    /// A list published: rows for what it appended when it can, else for all of it.
    void itemsPublished(const VLTFeedItems& items);
    /// Runs, defers or queues a load of the current selection.
    void request(Load load);
    void run(Load load);
    void ended(Outcome outcome);
    void dropLoadMoreRows();
    bool showsErrorRowOnly() const;
    void setLoadState(VLTFeedLoadState state);
    /// RetryDue when the back-off after a failed load is over, unless a load ran meanwhile.
    void scheduleRetryDue();

    platform::BehaviourSubject<VLTFeedViewTypes> viewTypesSubject_;
    platform::BehaviourSubject<VLTFeedLoadState> loadStateSubject_{VLTFeedLoadState::Idle};
    std::shared_ptr<platform::Timer> retryDue_;
    std::shared_ptr<VLTFeedConfig> config_;
    std::shared_ptr<VLTFeedItemRepository> repository_;
    platform::ScopedDisposable listSubscription_;
    // The list the rows were last made from.
    VLTFeedItems rowsItems_;

    bool loading_ = false;
    std::optional<std::string> runningSelection_;
    // A load for another selection, asked while one ran: it runs next.
    std::optional<Load> queued_;
    bool lastLoadFailed_ = false;
    // The back-off after loads that stored nothing, for their selection.
    VLTFeedRetryBackOff backOff_;
    std::optional<std::string> backOffSelection_;
    std::shared_ptr<platform::Timer> deferred_;
    std::optional<Load> deferredLoad_;
};

}  // namespace velotra
