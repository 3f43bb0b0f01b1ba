/*
 * Shows the feed as a single-section table fed by a view model. The row list and the load state
 * arrive through subscriptions and are moved onto the main run loop. cellForRow then builds one
 * cell per row type, taking view-holder classes and colors from the config or from defaults.
 * show() either reloads only the rows after a kept prefix, when the new list extends the one the
 * table last counted, or reloads everything after recording each row's height. Those heights are
 * keyed by row type and item address, and estimatedHeightForRow serves them back. Cards that are
 * not the last row get a tagged separator view, and scroll, category, load-more and
 * carousel-navigation events are passed on to the view model or the weakly held delegate.
 */
#include <velotra/feed/ViewController/VLTFeedContainerViewController.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultAdViewHolder.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultArticleViewHolder.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultCpsAdViewHolder.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultErrorView.h>
#include <velotra/feed/UI/Cell/VLTFeedAdViewCell.h>
#include <velotra/feed/UI/Cell/VLTFeedArticleViewCell.h>
#include <velotra/feed/UI/Cell/VLTFeedCategoryPickerCell.h>
#include <velotra/feed/UI/Cell/VLTFeedErrorViewCell.h>
#include <velotra/feed/UI/Cell/VLTSpotlightedAdsViewCell.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

namespace {
constexpr double kDefaultSeparatorHeight = 4;
}  // namespace

std::shared_ptr<VLTFeedContainerViewController> VLTFeedContainerViewController::create(
    std::shared_ptr<VLTFeedConfig> config, std::shared_ptr<VLTFeedViewModelProtocol> viewModel,
    const std::weak_ptr<VLTFeedContainerViewDelegate>& delegate) {
    // The controller must be owned by a shared_ptr before setViewModel runs, because setViewModel
    // calls shared_from_this.
    auto page = std::make_shared<VLTFeedContainerViewController>();
    page->setConfig(std::move(config));
    page->setViewModel(std::move(viewModel));
    page->setDelegate(delegate);
    return page;
}

VLTFeedContainerViewController::VLTFeedContainerViewController() = default;

void VLTFeedContainerViewController::setViewModel(std::shared_ptr<VLTFeedViewModelProtocol> viewModel) {
    // The old subscriptions are disposed and the load state is forgotten before the new model is
    // bound, so a replaced model can no longer reach this page. A null model leaves the page
    // unbound.
    binding_ = platform::ScopedDisposable();
    loadStateBinding_ = platform::ScopedDisposable();
    loadState_.reset();
    viewModel_ = std::move(viewModel);
    if (!viewModel_) return;
    std::weak_ptr<VLTFeedContainerViewController> weak =
        std::static_pointer_cast<VLTFeedContainerViewController>(shared_from_this());
    // Each publication is handled inline on the main thread and posted there from any other
    // thread. Capturing weakly keeps a subscription from holding the page alive.
    loadStateBinding_ = viewModel_->loadState().subscribe([weak](const VLTFeedLoadState& state) {
        if (platform::RunLoop::isMainThread()) {
            if (auto self = weak.lock()) self->loadStateChanged(state);
            return;
        }
        platform::RunLoop::main().post([weak, state] {
            if (auto self = weak.lock()) self->loadStateChanged(state);
        });
    });
    binding_ = viewModel_->viewTypes().subscribe([weak](const VLTFeedViewTypes& rows) {
        if (platform::RunLoop::isMainThread()) {
            if (auto self = weak.lock()) self->show(rows);
            return;
        }
        // The row list is captured by value, so the posted work shows the list as it was
        // published.
        platform::RunLoop::main().post([weak, rows] {
            if (auto self = weak.lock()) self->show(rows);
        });
    });
}

VLTFeedContainerViewController::RowKey VLTFeedContainerViewController::keyOf(const VLTFeedViewType& row) {
    // Rows that carry an ad, a shopping ad or an article are keyed by that item's address. Any
    // other row has a null address and is keyed by its type alone. For example, two category rows
    // share one key.
    const void* item = nullptr;
    if (auto ad = dynamic_cast<const VLTFeedViewTypeAd*>(&row))
        item = ad->ad.get();
    else if (auto cps = dynamic_cast<const VLTFeedViewTypeCpsAd*>(&row))
        item = cps->ad.get();
    else if (auto article = dynamic_cast<const VLTFeedViewTypeArticle*>(&row))
        item = article->article.get();
    return {std::type_index(typeid(row)), item};
}

// Only ad, shopping-ad and article rows are cards, and only cards are given separators.
bool VLTFeedContainerViewController::isCard(const VLTFeedViewType& row) {
    return dynamic_cast<const VLTFeedViewTypeAd*>(&row) || dynamic_cast<const VLTFeedViewTypeCpsAd*>(&row) ||
           dynamic_cast<const VLTFeedViewTypeArticle*>(&row);
}

void VLTFeedContainerViewController::show(const VLTFeedViewTypes& viewTypes) {
    auto rows = std::make_shared<const VLTFeedViewTypes>(viewTypes);
    // tableRows_ is the list the table last counted, taken in numberOfRows. counted is true only
    // while the table's row count still matches it, so the prefix path trusts what the table
    // really holds.
    const bool counted =
        tableView_ && static_cast<std::size_t>(tableView_->numberOfRows(0)) == tableRows_->size();
    // Rows appended (a page at the end, before the last row): the rows before
    // them stay as the table has them, and only the new ones are asked for,
    // so a page costs what it adds, not what the list holds.
    if (counted && !tableRows_->empty() && rows->size() + 1 >= tableRows_->size()) {
        const auto& old = *tableRows_;
        // The rows share their storage with the old ones: a pass over chunks.
        const std::size_t same = old.commonPrefix(*rows);
        // (The same rows again are shown anew, as any other republication.)
        if (same + 1 >= old.size() && (same < old.size() || rows->size() != old.size())) {
            viewTypes_ = std::move(rows);
            tableView_->reloadRowsFrom(IndexPath{0, static_cast<int>(same)});
            // A card that was last and is no longer gets its separator now.
            if (same == old.size() && same < viewTypes_->size())
                if (auto cell = tableView_->cellForRow(IndexPath{0, static_cast<int>(same - 1)}))
                    configureSeparator(*cell, isCard(*old.back()));
            return;
        }
    }
    // A reload puts automatic rows back to their estimates: remember the
    // heights the rows had, so that the rows that stay keep their places and
    // the reader is not left past the end of shorter content.
    previousHeights_.clear();
    if (counted) {
        for (std::size_t i = 0; i < tableRows_->size(); ++i)
            if ((*tableRows_)[i])
                previousHeights_.emplace(keyOf(*(*tableRows_)[i]),
                                         tableView_->rectForRow(IndexPath{0, static_cast<int>(i)}).height());
        // Holding the old rows keeps alive the items whose addresses are in the keys, so a new
        // item cannot take one of those addresses and pick up a stale height.
        previousRows_ = tableRows_;
    }
    viewTypes_ = std::move(rows);
    if (tableView_) tableView_->reloadData();
}

void VLTFeedContainerViewController::loadView() {
    // The fixed frame is only a starting size; the table is pinned to the root's edges in
    // viewDidLoad.
    setView(std::make_shared<platform::View>(platform::Rect::make(0, 0, 375, 667)));
}

void VLTFeedContainerViewController::viewDidLoad() {
    auto root = view();
    tableView_ = std::make_shared<TableView>();
    tableView_->setAllowsSelection(false);
    // Automatic heights are why the heights from before a reload are served back as estimates.
    tableView_->setRowHeight(TableView::kAutomaticDimension);
    // The table's own separators are off because cards draw their own in configureSeparator.
    tableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView_->setBounces(false);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBackgroundColor(platform::Color::clear());
    // These identifiers must match the ones cellForRow dequeues.
    tableView_->registerCell<VLTFeedCategoryPickerCell>("category");
    tableView_->registerCell<VLTFeedErrorViewCell>("error");
    tableView_->registerCell<VLTFeedLoadMoreViewCell>("loadMore");
    tableView_->registerCell<VLTSpotlightedAdsViewCell>("carousel");
    tableView_->registerCell<VLTFeedAdViewCell>("ad");
    tableView_->registerCell<VLTFeedCpsAdViewCell>("cpsAd");
    tableView_->registerCell<VLTFeedArticleViewCell>("article");
    auto self = std::static_pointer_cast<VLTFeedContainerViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    root->addSubview(tableView_);
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(tableView_, root);
}

int VLTFeedContainerViewController::numberOfRows(TableView&, int) {
    // The list is taken at the moment the table counts rows, which is the list show() compares
    // against on its next call.
    tableRows_ = viewTypes_;
    return static_cast<int>(viewTypes_->size());
}

std::optional<double> VLTFeedContainerViewController::heightForRow(TableView& tableView, IndexPath indexPath) {
    auto row = static_cast<std::size_t>(indexPath.row);
    // An error row fills the whole visible height of the table. Every other row uses automatic
    // height.
    if (row < viewTypes_->size() && std::dynamic_pointer_cast<const VLTFeedViewTypeError>((*viewTypes_)[row]))
        return tableView.bounds().height();
    return std::nullopt;
}

std::optional<double> VLTFeedContainerViewController::estimatedHeightForRow(TableView&, IndexPath indexPath) {
    auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= viewTypes_->size() || !(*viewTypes_)[row]) return std::nullopt;
    // A row whose item was shown before the last full reload starts at its old height. Any other
    // row gets the default estimate.
    auto it = previousHeights_.find(keyOf(*(*viewTypes_)[row]));
    if (it == previousHeights_.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<TableViewCell> VLTFeedContainerViewController::cellForRow(TableView& tableView, IndexPath indexPath) {
    auto row = static_cast<std::size_t>(indexPath.row);
    // at() throws for a row past the end of the current list.
    const auto& viewType = viewTypes_->at(row);
    auto self = std::static_pointer_cast<VLTFeedContainerViewController>(shared_from_this());
    std::shared_ptr<TableViewCell> cell;
    bool card = false;
    // Dispatch goes by the row's dynamic type. Only the three card branches set card.
    if (auto category = std::dynamic_pointer_cast<const VLTFeedViewTypeCategory>(viewType)) {
        auto picker = std::static_pointer_cast<VLTFeedCategoryPickerCell>(tableView.dequeueReusableCell("category", indexPath));
        picker->setItems(category->categories);
        picker->setDelegate(self);
        if (config_) {
            picker->setBackgroundNormalColor(config_->filterBackgroundDefaultColor());
            picker->setBackgroundSelectedColor(config_->filterBackgroundSelectedColor());
            picker->setTitleNormalColor(config_->filterTextDefaultColor());
            picker->setTitleSelectedColor(config_->filterTextSelectedColor());
        }
        cell = picker;
    } else if (std::dynamic_pointer_cast<const VLTFeedViewTypeError>(viewType)) {
        auto error = std::static_pointer_cast<VLTFeedErrorViewCell>(tableView.dequeueReusableCell("error", indexPath));
        std::optional<VLTViewClass<VLTFeedErrorView>> errorClass;
        if (config_) errorClass = config_->errorViewHolderClass();
        error->setViewHolderClass(errorClass ? *errorClass : VLTViewClass<VLTFeedErrorView>::of<VLTFeedDefaultErrorView>());
        cell = error;
    } else if (std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(viewType)) {
        auto loadMore =
            std::static_pointer_cast<VLTFeedLoadMoreViewCell>(tableView.dequeueReusableCell("loadMore", indexPath));
        loadMore->setDelegate(self);
        // Before any load state has arrived, the cell's spinner is left as it is.
        if (loadState_) loadMore->setLoading(*loadState_ == VLTFeedLoadState::Loading);
        cell = loadMore;
    } else if (auto carousel = std::dynamic_pointer_cast<const VLTFeedViewTypeCarousel>(viewType)) {
        cell = tableView.dequeueReusableCell("carousel", indexPath);
        if (auto carouselCell = std::dynamic_pointer_cast<VLTSpotlightedAdsViewCell>(cell)) {
            carouselCell->setViewType(carousel);
            // Shopping carousels use the shopping-ad view holder, and all other carousels use the
            // plain ad holder.
            carouselCell->setViewHolderClass(carousel->isShopping ? cpsAdViewHolderClass() : adViewHolderClass());
            carouselCell->setDelegate(self);
        }
    } else if (auto cpsAd = std::dynamic_pointer_cast<const VLTFeedViewTypeCpsAd>(viewType)) {
        cell = tableView.dequeueReusableCell("cpsAd", indexPath);
        if (auto adCell = std::dynamic_pointer_cast<VLTFeedAdViewCell>(cell)) {
            adCell->setViewHolderClass(cpsAdViewHolderClass());
            adCell->setAd(cpsAd->ad);
        }
        card = true;
    } else if (auto ad = std::dynamic_pointer_cast<const VLTFeedViewTypeAd>(viewType)) {
        cell = tableView.dequeueReusableCell("ad", indexPath);
        if (auto adCell = std::dynamic_pointer_cast<VLTFeedAdViewCell>(cell)) {
            adCell->setViewHolderClass(adViewHolderClass());
            adCell->setAd(ad->ad);
        }
        card = true;
    } else if (auto article = std::dynamic_pointer_cast<const VLTFeedViewTypeArticle>(viewType)) {
        cell = tableView.dequeueReusableCell("article", indexPath);
        if (auto articleCell = std::dynamic_pointer_cast<VLTFeedArticleViewCell>(cell)) {
            articleCell->setViewHolderClass(articleViewHolderClass());
            articleCell->setArticle(article->article);
        }
        card = true;
    }
    // A row of an unknown type gets an empty cell, so the table is never handed null.
    if (!cell) cell = platform::ReusableCell::make<TableViewCell>();
    // Because a card in the last row gets no separator, show() adds one when rows are later
    // appended after it.
    configureSeparator(*cell, card && row + 1 < viewTypes_->size());
    return cell;
}

VLTViewClass<VLTAdViewHolder> VLTFeedContainerViewController::adViewHolderClass() const {
    // Each of these three methods returns the config's class when one is set and the built-in
    // default otherwise.
    if (config_ && config_->adViewHolderClass()) return *config_->adViewHolderClass();
    return VLTViewClass<VLTAdViewHolder>::of<VLTFeedDefaultAdViewHolder>();
}

VLTViewClass<VLTAdViewHolder> VLTFeedContainerViewController::cpsAdViewHolderClass() const {
    if (config_ && config_->cpsAdViewHolderClass()) return *config_->cpsAdViewHolderClass();
    return VLTViewClass<VLTAdViewHolder>::of<VLTFeedDefaultCpsAdViewHolder>();
}

VLTViewClass<VLTArticleViewHolder> VLTFeedContainerViewController::articleViewHolderClass() const {
    if (config_ && config_->articleViewHolderClass()) return *config_->articleViewHolderClass();
    return VLTViewClass<VLTArticleViewHolder>::of<VLTFeedDefaultArticleViewHolder>();
}

// Cells are reused, so the separator is found by tag and is added or removed only as needed. This
// makes repeated calls on the same cell harmless.
void VLTFeedContainerViewController::configureSeparator(TableViewCell& cell, bool due) const {
    const auto& content = cell.contentView();
    if (!content) return;
    auto existing = content->viewWithTag(kSeparatorTag);
    if (!due) {
        // The content view itself is never treated as the separator, even if its tag matches.
        if (existing && existing != content) existing->removeFromSuperview();
        return;
    }
    if (existing && existing != content) return;
    auto separator = std::make_shared<platform::View>();
    separator->setTag(kSeparatorTag);
    double height = kDefaultSeparatorHeight;
    double margin = 0;
    std::optional<platform::Color> color;
    if (config_) {
        // A configured height of 0 means the default of 4 points.
        if (config_->separatorHeight() != 0) height = config_->separatorHeight();
        margin = config_->separatorHorizontalMargin();
        color = config_->separatorColor();
    }
    separator->setBackgroundColor(color ? *color : MivoColor::trn_gray_lightest());
    separator->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(separator);
    // The margin insets both sides equally. The separator's top is anchored to the content view's
    // bottom edge.
    platform::LayoutConstraint::activate({
        separator->leadingAnchor().constraintEqualTo(content->leadingAnchor(), margin),
        separator->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -margin),
        separator->topAnchor().constraintEqualTo(content->bottomAnchor()),
        separator->heightAnchor().constraintEqualToConstant(height),
    });
}

void VLTFeedContainerViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
    if (auto delegate = delegate_.lock()) delegate->feedScrollViewDidScroll(scrollView);
}

void VLTFeedContainerViewController::categoryPickerdidSelectAll(VLTCategoryPicker&) {
    if (viewModel_) viewModel_->didSelectCategory(std::nullopt);
}

void VLTFeedContainerViewController::categoryPicker(VLTCategoryPicker&, const std::string& category) {
    if (viewModel_) viewModel_->didSelectCategory(category);
}

void VLTFeedContainerViewController::loadMore() {
    // The model is asked first. The spinners are then refreshed from the last known state, which
    // may not be Loading.
    if (viewModel_) viewModel_->loadMoreItems();
    // The row started its spinner when it was seen; a load that waits out a
    // back-off has no request out yet.
    updateSpinners();
}

void VLTFeedContainerViewController::loadStateChanged(VLTFeedLoadState state) {
    loadState_ = state;
    updateSpinners();
    // A due retry is acted on only when the page can act on it, as checked in askAgainIfShown.
    if (state == VLTFeedLoadState::RetryDue) askAgainIfShown();
}

void VLTFeedContainerViewController::updateSpinners() {
    if (!tableView_ || !loadState_) return;
    for (const auto& cell : tableView_->visibleCells())
        if (auto loadMore = std::dynamic_pointer_cast<VLTFeedLoadMoreViewCell>(cell))
            loadMore->setLoading(*loadState_ == VLTFeedLoadState::Loading);
}

void VLTFeedContainerViewController::askAgainIfShown() {
    // Nothing is asked while the page is off-window or the app is not active.
    if (!viewModel_ || !tableView_ || !view()->window()) return;
    auto application = platform::Application::shared();
    if (!application || application->applicationState() != platform::ApplicationState::Active) return;
    // When load-more is not the last row, no row can trigger the load, so the model retries
    // directly.
    const bool hasLoadMoreRow = !viewTypes_->empty() &&
                                std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(viewTypes_->back());
    if (!hasLoadMoreRow) {
        viewModel_->retry();
        return;
    }
    // The row asks again if it is seen now: its visible stretch starts anew.
    for (const auto& cell : tableView_->visibleCells())
        if (auto loadMore = std::dynamic_pointer_cast<VLTFeedLoadMoreViewCell>(cell))
            MivoImpressionTracker::sharedInstance().resetView(loadMore->loadMoreView());
}

// The offset change is animated, and it does nothing before the view has loaded.
void VLTFeedContainerViewController::scrollToTop() {
    if (tableView_) tableView_->setContentOffset(platform::Point{0, 0}, true);
}

// With no delegate the tap is dropped. A shopping carousel opens the shopping tab, and any other
// opens the offer tab.
void VLTFeedContainerViewController::didNavigtaionClickOnViewType(const VLTFeedViewTypeCarousel& viewType) {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (viewType.isShopping)
        delegate->showShoppingTab();
    else
        delegate->showOfferTab();
}

}  // namespace velotra
