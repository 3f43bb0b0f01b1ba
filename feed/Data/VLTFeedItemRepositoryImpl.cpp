/*
 * Keeps the feed's one published list of items and the paging cursors behind it. Fetches go
 * through singleFlight, which on subscription joins an identical running fetch, waits behind an
 * overlapping one, or runs a page function. A page function requests ad and/or article pages,
 * saves their next cursors and hands the items to storeAndPublish, which drops ids already stored,
 * appends to a copy of the list and publishes it. A generation counter bumped by reset makes pages
 * of an earlier list fail instead of storing. Steps touching this state call checkMainThread.
 */
#include <velotra/feed/Data/VLTFeedItemRepositoryImpl.h>

#include <velotra/core/Network/VLTError.h>
#include <velotra/platform/RunLoop/MainThread.h>

#include <algorithm>

namespace velotra {

namespace {

using platform::Signal;

VLTFeedItems emptyList() { return std::make_shared<const VLTFeedItemList>(); }

// Fetches report "nothing was added" with this failure, which pagesUntilStored treats as a reason
// to try the next page.
Signal<int> emptyResponse() { return Signal<int>::failure(VLTError::streamErrorForEmptyRespose()); }

// The failure of a fetch whose list was reset or released while it was in
// flight.
platform::Error resetError() { return VLTError(VLTErrorCodeUnknown).streamError(); }

// Null ads are skipped, so the list may be shorter than the page.
VLTFeedItemList adItems(const VLTFeedAdResponse::AdList& ads) {
    VLTFeedItemList items;
    items.reserve(ads.size());
    for (const auto& ad : ads)
        if (ad) items.push_back(VLTFeedItem::withAd(ad));
    return items;
}

}  // namespace

std::shared_ptr<VLTFeedItemRepositoryImpl> VLTFeedItemRepositoryImpl::create(
    std::shared_ptr<VLTFeedAdDataSource> adDataSource, std::shared_ptr<VLTFeedArticleDataSource> articleDataSource,
    std::shared_ptr<VLTUnitManager> unitManager) {
    return std::shared_ptr<VLTFeedItemRepositoryImpl>(
        new VLTFeedItemRepositoryImpl(std::move(adDataSource), std::move(articleDataSource), std::move(unitManager)));
}

// The list starts empty, and cachedItems_ holds the very list the subject starts with.
VLTFeedItemRepositoryImpl::VLTFeedItemRepositoryImpl(std::shared_ptr<VLTFeedAdDataSource> adDataSource,
                                                     std::shared_ptr<VLTFeedArticleDataSource> articleDataSource,
                                                     std::shared_ptr<VLTUnitManager> unitManager)
    : adDataSource_(std::move(adDataSource)),
      articleDataSource_(std::move(articleDataSource)),
      unitManager_(std::move(unitManager)),
      itemsSubject_(emptyList()),
      cachedItems_(itemsSubject_.value()) {}

// MARK: Cursors

std::string VLTFeedItemRepositoryImpl::adCursorKey(const std::vector<VLTRevenueType>& revenueTypes) {
    // Types are appended in the order given, so {1,3} and {3,1} make different keys. Types with
    // values 1 and 3 give the base key followed by "/1,3", and no types give the base key alone.
    std::string key = kCursorKeyForNonCpsAd;
    if (revenueTypes.empty()) return key;
    key += "/";
    for (std::size_t i = 0; i < revenueTypes.size(); ++i) {
        if (i) key += ",";
        key += std::to_string(revenueTypes[i]);
    }
    return key;
}

std::string VLTFeedItemRepositoryImpl::cpsCursorKey(const std::optional<std::string>& category) {
    std::string key = kCursorKeyForCpsAd;
    // A missing category keeps the base key, while an empty one still adds "/", so the two are
    // paged separately.
    if (category) key += "/" + *category;
    return key;
}

VLTFeedItemRepositoryImpl::Cursor VLTFeedItemRepositoryImpl::cursor(const std::string& key) const {
    platform::checkMainThread("VLTFeedItemRepositoryImpl: a fetch");
    auto it = cursorKeyStore_.find(key);
    // An unknown key gives a fresh cursor, neither Value nor Exhausted, which the page functions
    // read as a request for the first page.
    return it == cursorKeyStore_.end() ? Cursor() : it->second;
}

bool VLTFeedItemRepositoryImpl::saveCursors(
    std::uint64_t generation, const std::vector<std::pair<std::string, std::optional<std::string>>>& next) {
    platform::checkMainThread("VLTFeedItemRepositoryImpl: a page arrived");
    // A reset since the request went out bumped generation_, so the page's cursors are dropped and
    // callers fail the fetch instead of storing.
    if (generation != generation_) return false;
    for (const auto& [key, value] : next) {
        Cursor& c = cursorKeyStore_[key];
        // An empty next cursor would ask for the first page again: paging ended.
        if (value && !value->empty()) {
            c.state = Cursor::State::Value;
            c.value = *value;
        } else {
            c.state = Cursor::State::Exhausted;
            c.value.clear();
        }
    }
    return true;
}

// MARK: Fetches

Signal<int> VLTFeedItemRepositoryImpl::singleFlight(std::vector<std::string> keys, Work work) {
    // Sorted keys let joinOrRun compare key sets with == and test overlap with binary_search.
    std::sort(keys.begin(), keys.end());
    // The lookup happens at subscription time, and a repository already released fails with the
    // reset error. The weak pointer keeps a pending signal from keeping the repository alive.
    return Signal<int>::defer([weak = weak_from_this(), keys, work] {
        auto self = weak.lock();
        return self ? self->joinOrRun(keys, work) : Signal<int>::failure(resetError());
    });
}

Signal<int> VLTFeedItemRepositoryImpl::joinOrRun(const std::vector<std::string>& keys, const Work& work) {
    platform::checkMainThread("VLTFeedItemRepositoryImpl: a fetch");
    auto shares = [&keys](const Flight& other) {
        for (const auto& key : keys)
            if (std::binary_search(other.keys.begin(), other.keys.end(), key)) return true;
        return false;
    };
    std::shared_ptr<Flight> flight;
    std::shared_ptr<Flight> overlapping;
    for (const auto& other : flights_) {
        // For the same key set, the caller shares the running flight's result, so no second
        // request goes out.
        if (other->keys == keys) return other->result;
        // Only the first overlapping flight is kept; an identical flight later in the list still
        // wins through the return above.
        if (!overlapping && shares(*other)) overlapping = other;
    }
    // Taken now so a retry after the overlapping flight ends can tell whether a reset happened
    // meanwhile.
    const std::uint64_t generation = generation_;
    if (!overlapping) {
        flight = std::make_shared<Flight>();
        flight->keys = keys;
        flights_.push_back(flight);
    }
    std::weak_ptr<VLTFeedItemRepositoryImpl> weak = weak_from_this();
    if (overlapping) {
        // Its pages are not all ours: once it has ended, try again (it may
        // find another flight in the way, or the cursors moved on).
        Signal<int> result;
        auto retry = [weak, keys, work, generation, result] {
            auto self = weak.lock();
            Signal<int> next = self && self->generationIs(generation) ? self->joinOrRun(keys, work)
                                                                      : Signal<int>::failure(resetError());
            next.subscribeOutcome([result](const int& v) { result.sendValue(v); },
                                  [result](const platform::Error& e) { result.fail(e); }, [result] { result.complete(); });
        };
        // The retry runs whether that flight delivered, failed or completed.
        overlapping->result.subscribeOutcome([retry](const int&) { retry(); },
                                             [retry](const platform::Error&) { retry(); }, retry);
        return result;
    }
    // Removing the flight when its run ends lets a later fetch for these keys start afresh. After
    // a reset the flight is already gone and erase does nothing.
    auto finish = [weak, flight] {
        if (auto self = weak.lock()) std::erase(self->flights_, flight);
    };
    // Later identical fetches join this result, so the run's outcome is forwarded into it once the
    // flight is removed.
    Signal<int> result = flight->result;
    Signal<int> run = pagesUntilStored(keys, work, generation, 1);
    run.subscribeOutcome(
        [finish, result](const int& v) {
            finish();
            result.sendValue(v);
        },
        [finish, result](const platform::Error& e) {
            finish();
            result.fail(e);
        },
        [finish, result] {
            finish();
            result.complete();
        });
    return result;
}

Signal<int> VLTFeedItemRepositoryImpl::pagesUntilStored(const std::vector<std::string>& keys, const Work& work,
                                                         std::uint64_t generation, int page) {
    Signal<int> run;
    try {
        // A page function that throws ends the fetch with the reset error instead of propagating.
        run = work(*this, generation).materialize();
    } catch (...) {
        return Signal<int>::failure(resetError());
    }
    Signal<int> out;
    auto forward = [out](const Signal<int>& next) {
        next.subscribeOutcome([out](const int& v) { out.sendValue(v); }, [out](const platform::Error& e) { out.fail(e); },
                              [out] { out.complete(); });
    };
    run.subscribeOutcome(
        [out](const int& v) { out.sendValue(v); },
        [weak = weak_from_this(), keys, work, generation, page, out, forward](const platform::Error& e) {
            // A page that added nothing although the server has more: the next
            // one, up to kMaxEmptyPagesInRow such pages in a row.
            auto error = VLTError::fromStreamError(e);
            // Only an empty-response failure retries. Any other error is passed on, and so is an
            // empty page once this is page kMaxEmptyPagesInRow, after a reset, or with no cursor
            // left to follow. Counting from 1, at most kMaxEmptyPagesInRow pages are tried.
            const bool empty = error && error->code() == VLTErrorCodeEmptyResponse;
            auto self = weak.lock();
            if (empty && page < kMaxEmptyPagesInRow && self && self->generationIs(generation) &&
                self->anyCursorGoesOn(keys)) {
                forward(self->pagesUntilStored(keys, work, generation, page + 1));
                return;
            }
            out.fail(e);
        },
        [out] { out.complete(); });
    return out;
}

bool VLTFeedItemRepositoryImpl::anyCursorGoesOn(const std::vector<std::string>& keys) const {
    // True when at least one key has a next page; keys never paged or already Exhausted do not
    // count.
    for (const auto& key : keys)
        if (cursor(key).state == Cursor::State::Value) return true;
    return false;
}

bool VLTFeedItemRepositoryImpl::generationIs(std::uint64_t generation) const {
    return generation == generation_;
}

Signal<int> VLTFeedItemRepositoryImpl::fetchItems() { return fetchItems({}); }

Signal<int> VLTFeedItemRepositoryImpl::fetchItems(const std::vector<VLTRevenueType>& revenueTypes) {
    // The article key joins only when an article source exists, so with articles off a mixed fetch
    // overlaps just the ad fetches of the same types.
    std::vector<std::string> keys{adCursorKey(revenueTypes)};
    if (articleDataSource_) keys.push_back(kCursorKeyForArticle);
    return singleFlight(std::move(keys), [revenueTypes](VLTFeedItemRepositoryImpl& self, std::uint64_t generation) {
        return self.mixedPage(revenueTypes, generation);
    });
}

Signal<int> VLTFeedItemRepositoryImpl::fetchAdItems(const std::vector<VLTRevenueType>& revenueTypes) {
    auto key = adCursorKey(revenueTypes);
    return singleFlight({key}, [key, revenueTypes](VLTFeedItemRepositoryImpl& self, std::uint64_t generation) {
        return self.adPage(key, revenueTypes, std::nullopt, generation);
    });
}

Signal<int> VLTFeedItemRepositoryImpl::fetchCpsAdItems(const std::optional<std::string>& category) {
    auto key = cpsCursorKey(category);
    return singleFlight({key}, [key, category](VLTFeedItemRepositoryImpl& self, std::uint64_t generation) {
        // CPS pages use their own key per category and always ask for the CPS revenue type alone.
        return self.adPage(key, {kVLTFeedRevenueTypeCps}, category, generation);
    });
}

Signal<int> VLTFeedItemRepositoryImpl::fetchArticleItems() {
    return singleFlight({kCursorKeyForArticle}, [](VLTFeedItemRepositoryImpl& self, std::uint64_t generation) {
        return self.articlePage(generation);
    });
}

Signal<int> VLTFeedItemRepositoryImpl::adPage(const std::string& key, const std::vector<VLTRevenueType>& revenueTypes,
                                              const std::optional<std::string>& category, std::uint64_t generation) {
    // Without an ad source there are no ads: nothing is requested.
    if (!adDataSource_) return emptyResponse();
    const Cursor c = cursor(key);
    // Exhausted requests nothing and fails as an empty page; a fresh cursor sends no cursor,
    // asking for the first page.
    if (c.state == Cursor::State::Exhausted) return emptyResponse();
    std::optional<std::string> sent;
    if (c.state == Cursor::State::Value) sent = c.value;
    return adDataSource_->loadAds(revenueTypes, category, sent)
        .materialize()
        .flatMap([weak = weak_from_this(), key, generation](const VLTFeedAdResponse& page) {
            auto self = weak.lock();
            // Cursors are saved before the items are stored, so a page whose items are all
            // duplicates still moves paging on.
            if (!self || !self->saveCursors(generation, {{key, page.cursor()}}))
                return Signal<int>::failure(resetError());
            return self->storeAndPublish(adItems(page.ads()));
        });
}

Signal<int> VLTFeedItemRepositoryImpl::articlePage(std::uint64_t generation) {
    // Without an article source the page is empty at once: nothing requested.
    if (!articleDataSource_) return storeAndPublish({});
    const Cursor c = cursor(kCursorKeyForArticle);
    if (c.state == Cursor::State::Exhausted) return emptyResponse();
    // A fresh cursor's value is empty, which the source's contract reads as the first page; the
    // repository never hands it a nil cursor.
    return articleDataSource_->loadArticles(c.value)
        .materialize()
        .flatMap([weak = weak_from_this(), generation](const VLTFeedArticleResponse& page) {
            auto self = weak.lock();
            if (!self || !self->saveCursors(generation, {{kCursorKeyForArticle, page.cursor()}}))
                return Signal<int>::failure(resetError());
            // A ratio of 0 with no ads yields just the non-null articles, in order.
            return self->storeAndPublish(mixAds({}, page.articles(), 0));
        });
}

namespace {

// One side of a mixed page once it has settled: its page, its failure, or
// neither (it completed without a value).
template <class Page>
struct Side {
    std::optional<Page> page;
    std::optional<platform::Error> error;
};

// Turns every outcome of a request into a value, so zip always receives both sides even when one
// fails; the request is subscribed as soon as this is called.
template <class Page>
Signal<Side<Page>> settled(const Signal<Page>& request) {
    Signal<Side<Page>> out;
    request.materialize().subscribeOutcome([out](const Page& page) { out.sendValue(Side<Page>{page, std::nullopt}); },
                                           [out](const platform::Error& e) { out.sendValue(Side<Page>{std::nullopt, e}); },
                                           [out] { out.sendValue(Side<Page>{}); });
    return out;
}

}  // namespace

Signal<int> VLTFeedItemRepositoryImpl::mixedPage(const std::vector<VLTRevenueType>& revenueTypes,
                                                 std::uint64_t generation) {
    using AdSide = Side<VLTFeedAdResponse>;
    using ArticleSide = Side<VLTFeedArticleResponse>;
    const std::string adKey = adCursorKey(revenueTypes);
    const Cursor adCursor = cursor(adKey);
    const Cursor articleCursor = cursor(kCursorKeyForArticle);
    // A side has ended when it has no source or its cursor is Exhausted; with both ended the fetch
    // fails at once as an empty page.
    const bool adsEnded = !adDataSource_ || adCursor.state == Cursor::State::Exhausted;
    const bool articlesEnded = !articleDataSource_ || articleCursor.state == Cursor::State::Exhausted;
    if (adsEnded && articlesEnded) return emptyResponse();

    // An ended side is an empty page at once, without a request.
    Signal<AdSide> ads = Signal<AdSide>::just(AdSide{});
    if (!adsEnded) {
        std::optional<std::string> sent;
        if (adCursor.state == Cursor::State::Value) sent = adCursor.value;
        ads = settled(adDataSource_->loadAds(revenueTypes, std::nullopt, sent));
    }
    Signal<ArticleSide> articles = Signal<ArticleSide>::just(ArticleSide{});
    if (!articlesEnded) articles = settled(articleDataSource_->loadArticles(articleCursor.value));

    // The side that arrived is kept (its cursor moves on, its items are
    // stored) when the other one failed; the fetch then fails with that error.
    return platform::zip(ads, articles).flatMap([weak = weak_from_this(), adKey,
                                                 generation](const std::pair<AdSide, ArticleSide>& sides) {
        auto self = weak.lock();
        if (!self) return Signal<int>::failure(resetError());
        const auto& [adSide, articleSide] = sides;
        std::vector<std::pair<std::string, std::optional<std::string>>> next;
        if (adSide.page) next.emplace_back(adKey, adSide.page->cursor());
        if (articleSide.page) next.emplace_back(kCursorKeyForArticle, articleSide.page->cursor());
        // Both sides' cursors are saved in one step, so a reset cannot keep one side and drop the
        // other.
        if (!self->saveCursors(generation, next)) return Signal<int>::failure(resetError());
        auto mixed = self->mixAds(adSide.page ? adSide.page->ads() : VLTFeedAdResponse::AdList(),
                                  articleSide.page ? articleSide.page->articles() : VLTFeedArticleResponse::ArticleList());
        // When both sides failed, the ad error is the one reported.
        const std::optional<platform::Error> failure = adSide.error ? adSide.error : articleSide.error;
        if (!failure) return self->storeAndPublish(std::move(mixed));
        // Items from the side that arrived are stored and published although the fetch reports
        // failure; the store's own result is ignored.
        if (!mixed.empty()) self->storeAndPublish(std::move(mixed)).subscribe({});
        return Signal<int>::failure(*failure);
    });
}

// MARK: Mixing

std::uint64_t VLTFeedItemRepositoryImpl::clampArticleRatio(std::uint64_t ratio) {
    // Caps the ratio at kMaxArticleRatio; smaller values pass through unchanged, 0 included.
    return std::min(ratio, kMaxArticleRatio);
}

VLTFeedItemList VLTFeedItemRepositoryImpl::mixAds(const VLTFeedAdResponse::AdList& ads,
                                                  const VLTFeedArticleResponse::ArticleList& articles) const {
    std::uint64_t ratio = 1;
    // Without a unit manager or setting the ratio stays 1, so one article follows each ad.
    if (unitManager_)
        if (auto setting = unitManager_->setting()) ratio = setting->feedArticleRatio();
    return mixAds(ads, articles, clampArticleRatio(ratio));
}

// Each non-null ad is followed by up to articleRatio articles, and leftover articles come after
// the last ad. With ratio 2, ads A1 A2 and articles r1 to r5 give A1 r1 r2 A2 r3 r4 r5. No ads
// give the articles alone, and ratio 0 puts all ads first.
VLTFeedItemList VLTFeedItemRepositoryImpl::mixAds(const VLTFeedAdResponse::AdList& ads,
                                                  const VLTFeedArticleResponse::ArticleList& articles,
                                                  std::uint64_t articleRatio) {
    VLTFeedItemList mixed;
    mixed.reserve(ads.size() + articles.size());
    std::size_t next = 0;
    for (const auto& ad : ads) {
        if (!ad) continue;
        mixed.push_back(VLTFeedItem::withAd(ad));
        for (std::uint64_t placed = 0; placed < articleRatio && next < articles.size(); ++placed)
            mixed.push_back(VLTFeedItem::withArticle(articles[next++]));
    }
    for (; next < articles.size(); ++next)
        if (articles[next]) mixed.push_back(VLTFeedItem::withArticle(articles[next]));
    return mixed;
}

// MARK: The list

Signal<int> VLTFeedItemRepositoryImpl::storeAndPublish(VLTFeedItemList batch) {
    platform::checkMainThread("VLTFeedItemRepositoryImpl: a page arrived");
    // An empty batch fails at once as an empty page, without being queued.
    if (batch.empty()) return emptyResponse();
    Signal<int> done;
    pendingStores_.push_back({std::move(batch), done});
    // A store step already running (this one was started from inside its
    // publication) takes this batch after its own, in order.
    if (storing_) return done;
    storing_ = true;
    while (!pendingStores_.empty()) {
        PendingStore step = std::move(pendingStores_.front());
        pendingStores_.pop_front();
        VLTFeedItems published;
        VLTFeedItemList added = newItems(step.batch);
        if (!added.empty()) {
            // The list before shares its storage: only the page is written.
            auto list = std::make_shared<VLTFeedItemList>(*cachedItems_);
            list->append(added);
            // These records let isAppended tell a subscriber that the new list is the previous one
            // plus this page.
            appendedFrom_ = cachedItems_;
            appendedList_ = list;
            cachedItems_ = list;
            published = cachedItems_;
        }
        // Only copies of stored items: nothing to store, as with an empty page.
        if (!published) {
            step.done.fail(VLTError::streamErrorForEmptyRespose());
            continue;
        }
        // The list is published before the fetch's signal reports 1, so a subscriber to that
        // signal already finds the new list.
        itemsSubject_.sendNext(published);
        step.done.sendValue(1);
    }
    storing_ = false;
    return done;
}

VLTFeedItemList VLTFeedItemRepositoryImpl::newItems(const VLTFeedItemList& batch) {
    VLTFeedItemList added;
    added.reserve(batch.size());
    for (const auto& item : batch) {
        const auto& id = item->isAd() ? item->ad()->Id() : item->article()->Id();
        // Ids are recorded as they are checked, so duplicates within the same batch are dropped
        // too. Ads and articles have separate id sets, and items without an id are always kept.
        if (id && !(item->isAd() ? adIds_ : articleIds_).insert(*id).second) continue;
        added.push_back(item);
    }
    return added;
}

void VLTFeedItemRepositoryImpl::index(const VLTFeedItemList& items) {
    // Every publication indexes its whole list again. The sets' nodes (and
    // the ids' storage) are taken out and filled anew, so a long list costs
    // no allocation per id; the buckets stay.
    using Node = std::unordered_set<std::string, VLTKeyedHash>::node_type;
    std::vector<Node> spare;
    spare.reserve(adIds_.size() + articleIds_.size());
    for (auto* ids : {&adIds_, &articleIds_})
        while (!ids->empty()) spare.push_back(ids->extract(ids->begin()));
    for (const auto& item : items) {
        const auto& id = item->isAd() ? item->ad()->Id() : item->article()->Id();
        if (!id) continue;
        auto& ids = item->isAd() ? adIds_ : articleIds_;
        if (spare.empty()) {
            ids.insert(*id);
            continue;
        }
        Node node = std::move(spare.back());
        spare.pop_back();
        node.value() = *id;
        ids.insert(std::move(node));  // an id already indexed lets its node go
    }
}

void VLTFeedItemRepositoryImpl::reset() {
    platform::checkMainThread("VLTFeedItemRepositoryImpl::reset");
    std::vector<std::shared_ptr<Flight>> stale;
    VLTFeedItems published = emptyList();
    // The generation is bumped first so pages already in flight fail in saveCursors instead of
    // storing into the new list.
    ++generation_;
    cachedItems_ = published;
    adIds_.clear();
    articleIds_.clear();
    cursorKeyStore_.clear();
    // Flights are taken out before anything is published or failed. Their finish steps then find
    // nothing to erase, and their retries see the new generation and fail too.
    stale.swap(flights_);
    // The empty list is published before the old fetches fail.
    itemsSubject_.sendNext(published);
    for (const auto& flight : stale) flight->result.fail(resetError());
}

platform::Stream<VLTFeedItems> VLTFeedItemRepositoryImpl::items() const { return itemsSubject_.asStream(); }

VLTFeedItems VLTFeedItemRepositoryImpl::currentItems() const { return itemsSubject_.value(); }

bool VLTFeedItemRepositoryImpl::isAppended(const VLTFeedItems& list, const VLTFeedItems& earlier) const {
    auto same = [](const VLTFeedItems& a, const std::weak_ptr<const VLTFeedItemList>& b) {
        // owner_before compares identity without locking, and an expired record never matches.
        return a && !b.expired() && !a.owner_before(b) && !b.owner_before(a);
    };
    // True only when list is the current list and it came from the last append on top of earlier;
    // the fresh list made by reset never matches.
    return list == cachedItems_ && same(list, appendedList_) && same(earlier, appendedFrom_);
}

void VLTFeedItemRepositoryImpl::setItems(VLTFeedItems items) {
    platform::checkMainThread("VLTFeedItemRepositoryImpl::setItems");
    // A null list is stored as empty.
    if (!items) items = emptyList();
    cachedItems_ = items;
    // Rebuilds the id sets from the given list, so later pages are deduplicated against it;
    // cursors, flights and generation stay as they are.
    index(*items);
    itemsSubject_.sendNext(items);
}

}  // namespace velotra
