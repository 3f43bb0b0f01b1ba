#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Cell/VLTFeedLoadMoreViewCell.h>
#include <velotra/feed/UI/Cell/VLTSpotlightedAdsViewCell.h>
#include <velotra/feed/UI/Component/VLTCategoryPicker.h>
#include <velotra/feed/VLTFeedConfig.h>
#include <velotra/feed/ViewModel/VLTFeedViewModelProtocol.h>
#include <velotra/feed/ViewModel/VLTFeedViewType.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/UI/TableView.h>
#include <velotra/platform/UI/ViewController.h>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace velotra {

/// What a feed page tells its screen. Held weakly by the page; main thread.
class VELOTRAFEED_EXPORT VLTFeedContainerViewDelegate {
public:
    virtual ~VLTFeedContainerViewDelegate() = default;
    /// A carousel's arrow asked for the offers tab.
    virtual void showOfferTab() = 0;
    /// A carousel's arrow asked for the shopping tab.
    virtual void showShoppingTab() = 0;
    /// `feedScrollViewDidScroll:` (optional) - the page's list scrolled.
    virtual void feedScrollViewDidScroll(platform::ScrollView& scrollView) { (void)scrollView; }
};

/// One page of the feed: a plain table of the rows its tab view model
/// publishes, one cell per row, with the configured card classes and
/// separators. It passes scrolling up to its screen, category choices and
/// load-more requests down to its view model. The rows shown are always the
/// last array the view model published. Main thread only.
///
/// The load-more row's spinner turns while the tab's load is out, and only
/// then. When a failed load's back-off is over (VLTFeedLoadState::RetryDue),
/// a page in a window of the active application asks again: through its
/// load-more row when it has one, which asks if it is seen (a row out of view
/// asks when it comes back), else through the view model's retry().
///
/// Carousel rows show a strip of cards (product cards for shopping rows). Ad,
/// product and article rows show cards of the configured holder classes (the
/// defaults when none is set), each row as tall as its card answers.
class VELOTRAFEED_EXPORT VLTFeedContainerViewController : public platform::ViewController,
                                                          public platform::TableViewDataSource,
                                                          public platform::TableViewDelegate,
                                                          public VLTCategoryPickerDelegate,
                                                          public VLTFeedLoadMoreViewCellDelegate,
                                                          public VLTSpotlightedAdsViewCellDelegate {
public:
    /// The tag of a row's separator view.
    static constexpr int kSeparatorTag = 50000;

    static std::shared_ptr<VLTFeedContainerViewController> create(
        std::shared_ptr<VLTFeedConfig> config, std::shared_ptr<VLTFeedViewModelProtocol> viewModel,
        const std::weak_ptr<VLTFeedContainerViewDelegate>& delegate);
    VLTFeedContainerViewController();

    const std::shared_ptr<VLTFeedConfig>& config() const { return config_; }
    void setConfig(std::shared_ptr<VLTFeedConfig> config) { config_ = std::move(config); }
    const std::shared_ptr<VLTFeedViewModelProtocol>& viewModel() const { return viewModel_; }
    /// Keeps the view model and shows each row array it publishes.
    void setViewModel(std::shared_ptr<VLTFeedViewModelProtocol> viewModel);
    std::shared_ptr<VLTFeedContainerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTFeedContainerViewDelegate>& delegate) { delegate_ = delegate; }

    const VLTFeedViewTypes& viewTypes() const { return *viewTypes_; }
    /// The table (null before the view loads).
    std::shared_ptr<platform::TableView> scrollView() const { return tableView_; }

    /// `scrollToTop` - the list back to its top.
    void scrollToTop();
    /// `didNavigtaionClickOnViewType:` - a carousel's arrow: the shopping tab
    /// for a shopping carousel, else the offers tab.
    void didNavigtaionClickOnViewType(const VLTFeedViewTypeCarousel& viewType) override;

    void loadView() override;
    void viewDidLoad() override;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        platform::IndexPath indexPath) override;
    std::optional<double> heightForRow(platform::TableView& tableView, platform::IndexPath indexPath) override;
    /// The height the row's item (else its kind) had in the table before the
    /// last reload, so the rows already seen keep their places.
    std::optional<double> estimatedHeightForRow(platform::TableView& tableView,
                                                platform::IndexPath indexPath) override;
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;

    void categoryPickerdidSelectAll(VLTCategoryPicker& picker) override;
    void categoryPicker(VLTCategoryPicker& picker, const std::string& category) override;
    void loadMore() override;

private:
    /// A row's identity across publications: its type and the ad or article it shows.
    using RowKey = std::pair<std::type_index, const void*>;
    struct RowKeyHash {
        std::size_t operator()(const RowKey& key) const noexcept {
            return key.first.hash_code() ^ (std::hash<const void*>()(key.second) * 31);
        }
    };
    static RowKey keyOf(const VLTFeedViewType& row);

    void show(const VLTFeedViewTypes& viewTypes);
    static bool isCard(const VLTFeedViewType& row);
    void loadStateChanged(VLTFeedLoadState state);
    /// The spinners of the load-more rows in view follow the load state.
    void updateSpinners();
    /// A failed load's back-off is over: asks again if the page is shown.
    void askAgainIfShown();
    /// A separator under card rows that are not last; a last row loses its own.
    void configureSeparator(platform::TableViewCell& cell, bool due) const;
    /// The configured card classes, else the defaults.
    VLTViewClass<VLTAdViewHolder> adViewHolderClass() const;
    VLTViewClass<VLTAdViewHolder> cpsAdViewHolderClass() const;
    VLTViewClass<VLTArticleViewHolder> articleViewHolderClass() const;

    std::shared_ptr<VLTFeedConfig> config_;
    std::shared_ptr<VLTFeedViewModelProtocol> viewModel_;
    std::weak_ptr<VLTFeedContainerViewDelegate> delegate_;
    using Rows = std::shared_ptr<const VLTFeedViewTypes>;
    Rows viewTypes_ = std::make_shared<const VLTFeedViewTypes>();
    // The rows the table last counted (its geometry is theirs), and the
    // heights they had when new rows came, by identity. The array keeps its
    // items alive, so no address in a key is reused while the keys are read.
    Rows tableRows_ = viewTypes_;
    Rows previousRows_;
    // Hashed: every row asked for looks its estimate up here, a page's new
    // rows too, and a tree of a long list's rows costs a miss per level.
    std::unordered_map<RowKey, double, RowKeyHash> previousHeights_;
    std::shared_ptr<platform::TableView> tableView_;
    platform::ScopedDisposable binding_;
    platform::ScopedDisposable loadStateBinding_;
    // Unknown until the view model tells it: the spinners are left alone.
    std::optional<VLTFeedLoadState> loadState_;
};

}  // namespace velotra
