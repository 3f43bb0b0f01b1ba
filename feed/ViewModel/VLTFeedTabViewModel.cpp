#include <velotra/feed/ViewModel/VLTFeedTabViewModel.h>

namespace velotra {

namespace {

VLTFeedViewTypes errorRowOnly() { return {std::make_shared<const VLTFeedViewTypeError>()}; }

}  // namespace

VLTFeedTabViewModel::VLTFeedTabViewModel()
    : viewTypesSubject_(errorRowOnly()),
      // Only this view model executes its command, so `this` is alive in the work.
      loadMore_([this](const platform::Nothing&) { return loadMoreSignal(); }) {}

void VLTFeedTabViewModel::setRepository(std::shared_ptr<VLTFeedItemRepository> repository) {
    listSubscription_.dispose();
    repository_ = std::move(repository);
    if (!repository_) return;
    std::weak_ptr<VLTFeedTabViewModel> weak = weak_from_this();
    listSubscription_ = repository_->items().subscribe([weak](const VLTFeedItems& items) {
        if (auto self = weak.lock()) self->publishViewTypesFromItems(items);
    });
}

VLTFeedItems VLTFeedTabViewModel::currentItems() const {
    if (repository_)
        if (auto items = repository_->currentItems()) return items;
    return std::make_shared<const VLTFeedItemList>();
}

void VLTFeedTabViewModel::appendTail(VLTFeedViewTypes& rows, std::size_t shownRows) const {
    if (shownRows == 0)
        rows.push_back(std::make_shared<const VLTFeedViewTypeError>());
    else if (autoLoading())
        rows.push_back(std::make_shared<const VLTFeedViewTypeLoadMore>());
}

void VLTFeedTabViewModel::loadMoreItems() {
    if (!autoLoading() || !repository_ || loadMore_.isExecuting()) return;
    std::weak_ptr<VLTFeedTabViewModel> weak = weak_from_this();
    auto drop = [weak] {
        if (auto self = weak.lock()) self->dropLoadMoreRows();
    };
    // A stored page needs nothing here: it republishes the list.
    loadMore_.execute(platform::Nothing())
        .subscribeOutcome({}, [drop](const platform::Error&) { drop(); }, drop);
}

void VLTFeedTabViewModel::dropLoadMoreRows() {
    VLTFeedViewTypes rows;
    for (const auto& row : viewTypesSubject_.value())
        if (!std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(row)) rows.push_back(row);
    publish(std::move(rows));
}

}  // namespace velotra
