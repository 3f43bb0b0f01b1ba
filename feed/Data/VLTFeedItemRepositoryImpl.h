#pragma once

#include <velotra/core/Unit/VLTUnitManager.h>
#include <velotra/core/Utils/VLTKeyedHash.h>
#include <velotra/feed/Data/VLTFeedAdDataSource.h>
#include <velotra/feed/Data/VLTFeedArticleDataSource.h>
#include <velotra/feed/Domain/VLTFeedItemRepository.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace velotra {

/// The feed's list: pages of ordinary ads, shopping ads and articles, each
/// kind following its own server cursors, appended to one cached list that is
/// published whole (an immutable snapshot) after every stored page.
///
/// Cursors are kept per kind and filter: ordinary ads per revenue-type list,
/// shopping ads per category, articles once; a cursor of one query is never
/// sent with another. Each cursor is not started (asks for the first page),
/// holds the server's next cursor, or is exhausted (the last reply gave none):
/// an exhausted cursor sends nothing and its fetch fails with code 4 until
/// `reset`. A page's cursor is saved when the page arrives, before it is
/// stored, so a page that proves empty still moves it on; a failed request
/// leaves it as it was.
///
/// Mixed fetches request an ad page and an article page at once. When one
/// side fails, the page of the other is still kept (its cursor saved, its
/// items stored) and the fetch fails with the failed side's error; the failed
/// side's cursor stays, so the next fetch asks for that page again. An
/// exhausted (or absent) article side is an empty page at once, so the ads
/// are stored alone; both sides exhausted fail with code 4 without a request.
///
/// A page that adds nothing (empty, or only items the list holds) while the
/// server gave a next cursor is not the end: the fetch asks for the next page
/// at once, up to kMaxEmptyPagesInRow such pages in a row, and only then
/// fails with code 4.
///
/// At most one request per cursor key: a fetch whose cursors are exactly those
/// of a fetch in flight shares that fetch's outcome instead of requesting the
/// same pages again; a fetch that shares only some of them waits until that
/// fetch has ended, then runs (a mixed fetch never takes an article fetch's
/// outcome as its own). `reset` fails the fetches in flight and those waiting
/// (code 0); their replies, when they come, are dropped.
///
/// An item is stored only when no item of the list has its ad id (ads) or
/// article id (articles) yet: filtered pages overlap the unfiltered ones, and
/// a copy would show twice and count twice in the available reward. Items
/// without an id are always stored. A page that adds nothing fails with code
/// 4, as an empty page does. The ids are indexed with a keyed hash.
///
/// A fetch in flight does not keep the repository alive: its steps hold it
/// weakly, so a list released mid-fetch (its screen and view models gone) is
/// freed at once, while the transport still holds the requests. A reply that
/// comes afterwards stores nothing, and the fetch fails with code 0, as after
/// `reset`.
///
/// Store steps run one at a time, in the order the pages arrived. Main thread
/// only (checked in debug builds); it holds no lock. `items` and
/// `currentItems` read a published snapshot and may be read from any thread.
class VLTFeedItemRepositoryImpl : public VLTFeedItemRepository,
                                                     public std::enable_shared_from_this<VLTFeedItemRepositoryImpl> {
public:
    static constexpr const char* kCursorKeyForNonCpsAd = "cursor_key_for_non_cps_ad";
    static constexpr const char* kCursorKeyForCpsAd = "cursor_key_for_cps_ad";
    static constexpr const char* kCursorKeyForArticle = "cursor_key_for_article";
    /// The most articles placed after one ad.
    static constexpr std::uint64_t kMaxArticleRatio = 100;
    /// The most pages one fetch asks for in a row that add nothing to the
    /// list while the server still gives a next cursor.
    static constexpr int kMaxEmptyPagesInRow = 3;

    /// `initWithAdDataSource:articleDataSource:unitManager:` - the article
    /// source is null when articles are off; a null unit manager mixes 1:1.
    /// A null ad source is a list without ads (one a host fills with
    /// `setItems`): an ad fetch requests nothing and fails with code 4, and a
    /// mixed fetch stores the article page alone, as with an exhausted ad
    /// cursor.
    static std::shared_ptr<VLTFeedItemRepositoryImpl> create(std::shared_ptr<VLTFeedAdDataSource> adDataSource,
                                                             std::shared_ptr<VLTFeedArticleDataSource> articleDataSource,
                                                             std::shared_ptr<VLTUnitManager> unitManager);

    VLTFeedItemRepositoryImpl(const VLTFeedItemRepositoryImpl&) = delete;
    VLTFeedItemRepositoryImpl& operator=(const VLTFeedItemRepositoryImpl&) = delete;

    void reset() override;
    platform::Signal<int> fetchItems() override;
    platform::Signal<int> fetchItems(const std::vector<VLTRevenueType>& revenueTypes) override;
    platform::Signal<int> fetchAdItems(const std::vector<VLTRevenueType>& revenueTypes) override;
    platform::Signal<int> fetchCpsAdItems(const std::optional<std::string>& category) override;
    platform::Signal<int> fetchArticleItems() override;
    platform::Stream<VLTFeedItems> items() const override;
    VLTFeedItems currentItems() const override;
    void setItems(VLTFeedItems items) override;
    /// True when `list` is the list published last and its store step
    /// appended to `earlier`.
    bool isAppended(const VLTFeedItems& list, const VLTFeedItems& earlier) const override;

    const std::shared_ptr<VLTFeedAdDataSource>& adDataSource() const { return adDataSource_; }
    const std::shared_ptr<VLTFeedArticleDataSource>& articleDataSource() const { return articleDataSource_; }
    const std::shared_ptr<VLTUnitManager>& unitManager() const { return unitManager_; }

    /// `mixAds:articles:` with the unit's current article ratio.
    VLTFeedItemList mixAds(const VLTFeedAdResponse::AdList& ads,
                           const VLTFeedArticleResponse::ArticleList& articles) const;
    /// Each ad followed by up to `articleRatio` articles, the articles left
    /// over after the last ad; with ratio 0 all ads come first.
    static VLTFeedItemList mixAds(const VLTFeedAdResponse::AdList& ads,
                                  const VLTFeedArticleResponse::ArticleList& articles, std::uint64_t articleRatio);
    /// The unit's article ratio as mixing uses it: at most kMaxArticleRatio.
    static std::uint64_t clampArticleRatio(std::uint64_t ratio);

private:
    struct Cursor {
        enum class State { NotStarted, Value, Exhausted };
        State state = State::NotStarted;
        std::string value;
    };
    struct Flight {
        std::vector<std::string> keys;
        platform::Signal<int> result;
    };
    struct PendingStore {
        VLTFeedItemList batch;
        platform::Signal<int> done;
    };
    // One page request of a fetch, on the repository it runs for.
    using Work = std::function<platform::Signal<int>(VLTFeedItemRepositoryImpl& self, std::uint64_t generation)>;

    VLTFeedItemRepositoryImpl(std::shared_ptr<VLTFeedAdDataSource> adDataSource,
                              std::shared_ptr<VLTFeedArticleDataSource> articleDataSource,
                              std::shared_ptr<VLTUnitManager> unitManager);

    static std::string adCursorKey(const std::vector<VLTRevenueType>& revenueTypes);
    static std::string cpsCursorKey(const std::optional<std::string>& category);

    platform::Signal<int> singleFlight(std::vector<std::string> keys, Work work);
    /// Joins, waits for or starts a flight on `keys` (sorted).
    platform::Signal<int> joinOrRun(const std::vector<std::string>& keys, const Work& work);
    /// Runs `work`; a page that adds nothing while one of `keys` has a next
    /// cursor runs it again, `page` counting the pages so far.
    platform::Signal<int> pagesUntilStored(const std::vector<std::string>& keys, const Work& work,
                                           std::uint64_t generation, int page);
    bool anyCursorGoesOn(const std::vector<std::string>& keys) const;
    platform::Signal<int> adPage(const std::string& key, const std::vector<VLTRevenueType>& revenueTypes,
                                 const std::optional<std::string>& category, std::uint64_t generation);
    platform::Signal<int> mixedPage(const std::vector<VLTRevenueType>& revenueTypes, std::uint64_t generation);
    platform::Signal<int> articlePage(std::uint64_t generation);

    Cursor cursor(const std::string& key) const;
    bool generationIs(std::uint64_t generation) const;
    /// Saves next cursors (nil or empty: exhausted); false when the list was
    /// reset since the fetch started (nothing saved).
    bool saveCursors(std::uint64_t generation,
                     const std::vector<std::pair<std::string, std::optional<std::string>>>& next);
    platform::Signal<int> storeAndPublish(VLTFeedItemList batch);
    /// The items of `batch` whose ids the list does not hold yet, now indexed.
    VLTFeedItemList newItems(const VLTFeedItemList& batch);
    void index(const VLTFeedItemList& items);

    const std::shared_ptr<VLTFeedAdDataSource> adDataSource_;
    const std::shared_ptr<VLTFeedArticleDataSource> articleDataSource_;
    const std::shared_ptr<VLTUnitManager> unitManager_;
    const platform::BehaviourSubject<VLTFeedItems> itemsSubject_;

    VLTFeedItems cachedItems_;
    // The list the last store step appended to, and the list it published
    // (by identity: neither is kept alive here).
    std::weak_ptr<const VLTFeedItemList> appendedFrom_;
    std::weak_ptr<const VLTFeedItemList> appendedList_;
    // The ad ids and article ids that cachedItems_ holds.
    std::unordered_set<std::string, VLTKeyedHash> adIds_;
    std::unordered_set<std::string, VLTKeyedHash> articleIds_;
    std::map<std::string, Cursor> cursorKeyStore_;
    std::vector<std::shared_ptr<Flight>> flights_;
    std::uint64_t generation_ = 0;
    std::deque<PendingStore> pendingStores_;
    bool storing_ = false;
};

}  // namespace velotra
