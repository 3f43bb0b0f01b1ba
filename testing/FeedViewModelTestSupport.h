/*
 * Test doubles that the feed view-model tests drive by hand. FakeRepository records each fetch as
 * a text entry in calls and stores a new pending signal that the test settles later. Its list
 * lives in a BehaviourSubject that starts empty and is never given null. FakeCategoryRepository
 * keeps only the pending signals of its category fetches. adItems wraps ads as feed items for
 * setItems, and describe turns the produced rows into one string that a test compares whole.
 */
#pragma once

// Test support of the feed's view models (tests only): a repository and a
// category source that the tests drive, and rows as text.

#include <velotra/Lib/Ad/Domain/MivoCpsCategoryRepository.h>
#include <velotra/feed/Domain/VLTFeedItemRepository.h>
#include <velotra/testing/FeedTestSupport.h>
#include <velotra/feed/ViewModel/VLTFeedViewType.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::testing {

// A repository whose list the test sets and whose fetches it settles. Each
// fetch is recorded as text ("items", "items -12", "ads 4,5", "cps Shoes",
// "cps all", "articles") with a pending signal.
class FakeRepository : public VLTFeedItemRepository {
public:
    // Records "reset" without adding to pending, so after a reset an index into calls no longer
    // matches the same index into pending.
    void reset() override {
        calls.push_back("reset");
        // Passing null stores an empty list, so subscribers see the feed emptied rather than a
        // null value.
        setItems(nullptr);
    }
    platform::Signal<int> fetchItems() override { return record("items"); }
    platform::Signal<int> fetchItems(const std::vector<VLTRevenueType>& types) override {
        // text() starts with a space only when types is non-empty, so {12} records "items 12" and
        // an empty vector records plain "items", the same as the overload without types.
        return record("items" + text(types));
    }
    platform::Signal<int> fetchAdItems(const std::vector<VLTRevenueType>& types) override {
        return record("ads" + text(types));
    }
    platform::Signal<int> fetchCpsAdItems(const std::optional<std::string>& category) override {
        // An absent category is recorded as "cps all", so it cannot be told apart from a category
        // literally named "all".
        return record("cps " + category.value_or("all"));
    }
    platform::Signal<int> fetchArticleItems() override { return record("articles"); }
    platform::Stream<VLTFeedItems> items() const override { return subject.asStream(); }
    VLTFeedItems currentItems() const override { return subject.value(); }
    void setItems(VLTFeedItems items) override {
        // Null becomes an empty list, so currentItems() and the stream never yield null.
        subject.sendNext(items ? items : std::make_shared<const VLTFeedItemList>());
    }
    // Convenience for tests building a list in place, for example setItems(adItems({ad1, ad2})).
    void setItems(VLTFeedItemList items) { setItems(std::make_shared<const VLTFeedItemList>(std::move(items))); }

    std::vector<std::string> calls;
    // One entry per fetch, in call order; the test settles the one it wants by index.
    std::vector<platform::Signal<int>> pending;
    platform::BehaviourSubject<VLTFeedItems> subject{std::make_shared<const VLTFeedItemList>()};

private:
    static std::string text(const std::vector<VLTRevenueType>& types) {
        std::string t;
        // Worked example: {4,5} gives " 4" at i = 0 (leading space), then ",5", for " 4,5".
        for (std::size_t i = 0; i < types.size(); ++i) t += (i ? "," : " ") + std::to_string(types[i]);
        return t;
    }
    platform::Signal<int> record(std::string call) {
        calls.push_back(std::move(call));
        // Each fetch gets a fresh signal appended, and the one just stored is what the caller
        // receives.
        pending.emplace_back();
        return pending.back();
    }
};

// Shopping categories answered by the test: each fetch is a pending signal.
class FakeCategoryRepository : public MivoCpsCategoryRepository {
public:
    platform::Signal<Json> fetchCpsCategories() override {
        pending.emplace_back();
        return pending.back();
    }
    std::vector<platform::Signal<Json>> pending;
};

inline VLTFeedItemList adItems(const std::vector<std::shared_ptr<VLTAd>>& ads) {
    VLTFeedItemList items;
    for (const auto& ad : ads) items.push_back(VLTFeedItem::withAd(ad));
    return items;
}

// Rows as text: "Category[a,b]", "Carousel[<title>:1,2 nav shop]", "Ad1",
// "Cps1", "Article1", "Error", "LoadMore", separated by spaces.
inline std::string describe(const VLTFeedViewTypes& rows) {
    std::string text;
    for (const auto& row : rows) {
        std::string r;
        // The casts are tried in this order. A row of any other type leaves r empty but still adds
        // a separating space.
        if (auto c = std::dynamic_pointer_cast<const VLTFeedViewTypeCategory>(row)) {
            r = "Category[";
            for (std::size_t i = 0; i < c->categories.size(); ++i) r += (i ? "," : "") + c->categories[i];
            r += "]";
        } else if (auto k = std::dynamic_pointer_cast<const VLTFeedViewTypeCarousel>(row)) {
            r = "Carousel[" + k->title + ":";
            // An ad without an Id is shown as "?". The nav and shop suffixes appear only when
            // their flags are set, for example "Carousel[Deals:1,2 shop]".
            for (std::size_t i = 0; i < k->ads.size(); ++i) r += (i ? "," : "") + k->ads[i]->Id().value_or("?");
            r += std::string(k->navigation ? " nav" : "") + (k->isShopping ? " shop" : "") + "]";
        } else if (auto a = std::dynamic_pointer_cast<const VLTFeedViewTypeAd>(row)) {
            r = "Ad" + a->ad->Id().value_or("?");
        } else if (auto p = std::dynamic_pointer_cast<const VLTFeedViewTypeCpsAd>(row)) {
            r = "Cps" + p->ad->Id().value_or("?");
        } else if (auto b = std::dynamic_pointer_cast<const VLTFeedViewTypeArticle>(row)) {
            r = "Article" + b->article->Id().value_or("?");
        } else if (std::dynamic_pointer_cast<const VLTFeedViewTypeError>(row)) {
            r = "Error";
        } else if (std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(row)) {
            r = "LoadMore";
        }
        // Rows are joined with single spaces and no leading space, for example "Category[a,b] Ad1
        // LoadMore".
        text += (text.empty() ? "" : " ") + r;
    }
    return text;
}

}  // namespace velotra::testing
