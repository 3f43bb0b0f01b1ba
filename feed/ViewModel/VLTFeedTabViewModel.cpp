/*
 * Serves as the base for each feed tab. It follows a repository's item list and turns each
 * publication into rows: either a full rebuild or, for an appended page, only the new rows. Page
 * loads run one at a time. Requests go through request, which queues one for another selection
 * while a load runs and defers one that comes during the back-off. Then run starts the signal, and
 * ended records the outcome, moves the load state and starts any queued load. The back-off applies
 * only to the selection whose last load came back without a page.
 */
#include <velotra/feed/ViewModel/VLTFeedTabViewModel.h>

#include <velotra/core/Network/VLTError.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

namespace velotra {

namespace {

VLTFeedViewTypes errorRowOnly() { return {std::make_shared<const VLTFeedViewTypeError>()}; }

}  // namespace

// The rows are the error row alone until a list is published.
VLTFeedTabViewModel::VLTFeedTabViewModel() : viewTypesSubject_(errorRowOnly()) {}

void VLTFeedTabViewModel::setRepository(std::shared_ptr<VLTFeedItemRepository> repository) {
    listSubscription_.dispose();
    // Clearing rowsItems_ means the new repository's first list is rebuilt in full, never treated
    // as an append to the old repository's list.
    rowsItems_.reset();
    repository_ = std::move(repository);
    if (!repository_) return;
    std::weak_ptr<VLTFeedTabViewModel> weak = weak_from_this();
    listSubscription_ = repository_->items().subscribe([weak](const VLTFeedItems& items) {
        if (auto self = weak.lock()) self->itemsPublished(items);
    });
}

void VLTFeedTabViewModel::itemsPublished(const VLTFeedItems& items) {
    // earlier is the list the current rows show.
    const auto earlier = std::move(rowsItems_);
    rowsItems_ = items;
    // A page appended to the list the rows show: rows for the page alone.
    if (items && earlier && repository_ && repository_->isAppended(items, earlier) &&
        appendViewTypesFromItems(*items, earlier->size()))
        return;
    publishViewTypesFromItems(items);
}

VLTFeedItems VLTFeedTabViewModel::currentItems() const {
    if (repository_)
        if (auto items = repository_->currentItems()) return items;
    // The result is never null; without a repository or list, it is an empty list.
    return std::make_shared<const VLTFeedItemList>();
}

void VLTFeedTabViewModel::appendTail(VLTFeedViewTypes& rows, std::size_t shownRows) const {
    if (shownRows == 0)
        rows.push_back(std::make_shared<const VLTFeedViewTypeError>());
    else if (autoLoading())
        rows.push_back(std::make_shared<const VLTFeedViewTypeLoadMore>());
}

void VLTFeedTabViewModel::loadMoreItems() {
    if (!autoLoading() || !repository_) return;
    request(Load::More);
}

void VLTFeedTabViewModel::retry() {
    // A retry runs only after a failed load or while nothing but error and category rows is shown.
    if (!repository_ || (!lastLoadFailed_ && !showsErrorRowOnly())) return;
    request(Load::Retry);
}

bool VLTFeedTabViewModel::showsErrorRowOnly() const {
    const auto rows = viewTypesSubject_.value();
    // An empty set of rows also counts as error-only.
    for (const auto& row : rows)
        if (!std::dynamic_pointer_cast<const VLTFeedViewTypeError>(row) &&
            !std::dynamic_pointer_cast<const VLTFeedViewTypeCategory>(row))
            return false;
    return true;
}

void VLTFeedTabViewModel::request(Load load) {
    const auto selection = loadSelection();
    if (loading_) {
        // The running load is this one already; one of another selection
        // (a category chosen meanwhile) runs when it has ended.
        if (selection != runningSelection_ && (!queued_ || load == Load::Retry)) queued_ = load;
        return;
    }
    const auto now = platform::Services::clock()->monotonicNow();
    // Only the selection of the last load without a page waits, so a newly chosen category loads
    // at once.
    const auto wait = selection == backOffSelection_ ? backOff_.remaining(now) : platform::Clock::Duration::zero();
    if (wait > platform::Clock::Duration::zero()) {
        // Asked again too soon after a load without a page: once, when the back-off ends.
        if (!deferred_) {
            std::weak_ptr<VLTFeedTabViewModel> weak = weak_from_this();
            // A single timer is kept; further requests during the wait only update deferredLoad_.
            deferred_ = platform::RunLoop::main().postAfter(wait, [weak] {
                auto self = weak.lock();
                if (!self) return;
                self->deferred_.reset();
                auto load = self->deferredLoad_.value_or(Load::More);
                self->deferredLoad_.reset();
                // The load goes back through request, so it queues if another load has started
                // meanwhile.
                self->request(load);
            });
        }
        if (!deferredLoad_ || load == Load::Retry) deferredLoad_ = load;
        return;
    }
    run(load);
}

void VLTFeedTabViewModel::run(Load load) {
    loading_ = true;
    runningSelection_ = loadSelection();
    setLoadState(VLTFeedLoadState::Loading);
    std::weak_ptr<VLTFeedTabViewModel> weak = weak_from_this();
    auto end = [weak](Outcome outcome) {
        if (auto self = weak.lock()) self->ended(outcome);
    };
    platform::Signal<int> signal;
    try {
        signal = load == Load::Retry ? retrySignal() : loadMoreSignal();
    } catch (...) {
        // An exception while building the signal is treated as a failed load.
        signal = platform::Signal<int>::failure(VLTError(VLTErrorCodeUnknown).streamError());
    }
    // A stored page needs nothing more here: it republishes the list.
    signal.subscribeOutcome(
        [end](const int&) { end(Outcome::Stored); },
        [end](const platform::Error& error) {
            auto code = VLTError::fromStreamError(error);
            // An empty response ends paging instead of counting as a failure.
            end(code && code->code() == VLTErrorCodeEmptyResponse ? Outcome::Ended : Outcome::Failed);
        },
        [end] { end(Outcome::Ended); });
}

void VLTFeedTabViewModel::ended(Outcome outcome) {
    loading_ = false;
    if (outcome == Outcome::Stored) {
        lastLoadFailed_ = false;
        if (runningSelection_ == backOffSelection_) backOff_.succeeded();
    } else {
        // A failure for another selection restarts the count. For example, if A fails twice it
        // waits 2 s, and if B then fails once it waits 1 s, not 4 s.
        if (runningSelection_ != backOffSelection_) backOff_.succeeded();
        backOffSelection_ = runningSelection_;
        // Both Ended and Failed start or extend the back-off.
        backOff_.failed(platform::Services::clock()->monotonicNow());
        // Paging ended: no load-more row until the next publication. A failed
        // load keeps its row, which asks again when it is seen again.
        lastLoadFailed_ = outcome == Outcome::Failed;
        if (outcome == Outcome::Ended) dropLoadMoreRows();
    }
    if (outcome == Outcome::Failed) {
        // A failure moves the state to BackingOff, and to RetryDue once the back-off has run out.
        setLoadState(VLTFeedLoadState::BackingOff);
        scheduleRetryDue();
    } else {
        setLoadState(VLTFeedLoadState::Idle);
    }
    if (auto next = queued_) {
        queued_.reset();
        // The queued load goes through request, so the back-off still applies to it.
        request(*next);
    }
}

void VLTFeedTabViewModel::setLoadState(VLTFeedLoadState state) {
    // The state is sent only when it changes.
    if (loadStateSubject_.value() != state) loadStateSubject_.sendNext(state);
}

void VLTFeedTabViewModel::scheduleRetryDue() {
    // Only the latest timer is kept.
    if (retryDue_) retryDue_->invalidate();
    std::weak_ptr<VLTFeedTabViewModel> weak = weak_from_this();
    retryDue_ = platform::RunLoop::main().postAfter(
        backOff_.remaining(platform::Services::clock()->monotonicNow()), [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->retryDue_.reset();
            // A load started meanwhile has already set Loading, which this timer leaves as it is.
            if (self->loadStateSubject_.value() == VLTFeedLoadState::BackingOff)
                self->setLoadState(VLTFeedLoadState::RetryDue);
        });
}

void VLTFeedTabViewModel::dropLoadMoreRows() {
    VLTFeedViewTypes rows;
    for (const auto& row : viewTypesSubject_.value())
        if (!std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(row)) rows.push_back(row);
    // The other rows are republished unchanged, without the load-more rows.
    publish(std::move(rows));
}

}  // namespace velotra
