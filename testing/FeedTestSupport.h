/*
 * Gives feed tests ad and article models built from small JSON objects, a compact text form of a
 * feed item list, and request fakes. The fakes store each call's arguments and callbacks, so the
 * test decides when and how each request answers. A test runs the code under test, reads `calls`,
 * then answers one call by index with succeed or fail, which invokes that call's stored callback
 * directly. makeUnitManager connects a unit use case to a service that at once yields a setting
 * with the given ratio of articles to ads.
 */
#pragma once

// Test support of the feed library (tests only): request objects that record
// their calls and keep the callbacks for the test to answer, and small models.

#include <velotra/core/Ad/VLTAdRequestProtocol.h>
#include <velotra/core/Article/VLTArticleRequestProtocol.h>
#include <velotra/core/Lib/Unit/MivoUnitServiceApi.h>
#include <velotra/core/Lib/Unit/MivoUnitUseCase.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Unit/VLTUnitManager.h>
#include <velotra/feed/Data/VLTFeedItem.h>
#include <velotra/platform/RunLoop/Clock.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::testing {

// An ad: id, revenue-type name, reward (landing reward), product price,
// spotlighted flag and product category.
struct AdSpec {
    // Defaults give ad 1 of type "cpc", with no reward or price, not spotlighted and with no
    // category.
    AdSpec(int id = 1, std::string revenueType = "cpc", double reward = 0, double price = 0, bool spotlighted = false,
           std::optional<std::string> category = std::nullopt)
        : id(id), revenueType(std::move(revenueType)), reward(reward), price(price), spotlighted(spotlighted),
          category(std::move(category)) {}
    int id;
    std::string revenueType;
    double reward;
    double price;
    bool spotlighted;
    std::optional<std::string> category;
};

// Writes the JSON fields the VLTAd constructor reads: the product gets a category only when one is
// set, and the click URL carries a placeholder token. The ad belongs to "unit-1" and is stamped
// with the current wall time.
inline std::shared_ptr<VLTAd> makeAd(const AdSpec& s) {
    Json product = {{"price", s.price}, {"is_spotlighted", s.spotlighted}};
    if (s.category) product["category"] = *s.category;
    Json d = {{"id", s.id},
              {"revenue_type", s.revenueType},
              {"landing_reward", s.reward},
              {"creative", {{"click_url", "https://ads.example/click?u=__unit_device_token__"}}},
              {"product", product}};
    return std::make_shared<VLTAd>(d, "unit-1", platform::Clock::WallTime());
}

// Shorthand for an ad that uses the AdSpec defaults apart from its id and revenue type.
inline std::shared_ptr<VLTAd> makeAd(int id, const std::string& revenueType = "cpc") {
    return makeAd(AdSpec{id, revenueType});
}

inline std::shared_ptr<VLTArticle> makeArticle(int id) {
    return std::make_shared<VLTArticle>(Json{{"id", id}});
}

// Ids run from first to first+count-1, so makeAds(3, 2) gives ads 3 and 4, and a count of 0 gives
// an empty list.
inline std::vector<std::shared_ptr<VLTAd>> makeAds(int first, int count, const std::string& revenueType = "cpc") {
    std::vector<std::shared_ptr<VLTAd>> ads;
    for (int i = 0; i < count; ++i) ads.push_back(makeAd(first + i, revenueType));
    return ads;
}

// Same numbering as makeAds, with articles that hold only an id.
inline std::vector<std::shared_ptr<VLTArticle>> makeArticles(int first, int count) {
    std::vector<std::shared_ptr<VLTArticle>> articles;
    for (int i = 0; i < count; ++i) articles.push_back(makeArticle(first + i));
    return articles;
}

// "A1 B2 ..." for a list: A for an ad, B for an article, then its id.
inline std::string describe(const VLTFeedItemList& items) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += " ";
        // An item without an id prints "?", giving for example "A3 B?".
        if (item->isAd())
            text += "A" + item->ad()->Id().value_or("?");
        else
            text += "B" + item->article()->Id().value_or("?");
    }
    return text;
}

// Records every ad request; the test answers each call through its callbacks.
class FakeAdRequest : public VLTAdRequestProtocol {
public:
    struct Call {
        std::string unitId;
        std::shared_ptr<VLTUserProfile> profile;
        std::vector<VLTRevenueType> revenueTypes;
        std::optional<std::string> cpsCategory;
        std::optional<std::uint64_t> size;
        std::optional<std::string> cursor;
        SuccessHandler onSuccess;
        FailureHandler onFailure;
    };

    void loadAds(const std::string& unitId, const std::shared_ptr<VLTUserProfile>& userProfile,
                 const VLTAdLoaderParams& params, const std::optional<std::string>& cursor, SuccessHandler onSuccess,
                 FailureHandler onFailure) override {
        // Copies the params fields out so a test can check them later; the callbacks are moved in
        // to be called by succeed or fail.
        calls.push_back({unitId, userProfile, params.revenueTypes(), params.cpsCategory(), params.size(), cursor,
                         std::move(onSuccess), std::move(onFailure)});
    }

    // at() throws std::out_of_range when no call was recorded at that index.
    void succeed(std::size_t i, AdList ads, std::optional<std::string> next) {
        calls.at(i).onSuccess(std::move(ads), std::move(next));
    }
    void fail(std::size_t i, std::int32_t code) { calls.at(i).onFailure(VLTError(code)); }

    std::vector<Call> calls;
};

class FakeArticleRequest : public VLTArticleRequestProtocol {
public:
    struct Call {
        std::string unitId;
        std::uint64_t size = 0;
        std::vector<std::string> categories;
        std::optional<std::string> queryKey;
        SuccessHandler onSuccess;
        FailureHandler onFailure;
    };

    void loadArticles(const std::string& unitId, std::uint64_t size, const std::vector<std::string>& categories,
                      const std::optional<std::string>& queryKey, const std::shared_ptr<VLTUserProfile>&,
                      SuccessHandler onSuccess, FailureHandler onFailure) override {
        // Records the arguments that matter to feed tests; the user profile is not kept.
        calls.push_back({unitId, size, categories, queryKey, std::move(onSuccess), std::move(onFailure)});
    }

    void succeed(std::size_t i, ArticleList articles, std::optional<std::string> next) {
        calls.at(i).onSuccess(std::move(articles), std::move(next));
    }
    void fail(std::size_t i, std::int32_t code) { calls.at(i).onFailure(VLTError(code)); }

    std::vector<Call> calls;
};

// A unit service that answers the given article ratio at once.
class FixedUnitApi : public MivoUnitServiceApi {
public:
    explicit FixedUnitApi(std::int64_t articleRatio) : articleRatio_(articleRatio) {}
    // Ignores the unit id; the ad share is fixed at 1 against articleRatio articles.
    platform::Signal<MivoUnitSetting> getUnitSetting(const std::string&) override {
        return platform::Signal<MivoUnitSetting>::just(
            MivoUnitSetting(Json{{"feed_ratio", {{"ad", 1}, {"content", articleRatio_}}}}));
    }

private:
    std::int64_t articleRatio_;
};

// Builds the manager for "unit-1", which gets its unit setting from FixedUnitApi.
inline std::shared_ptr<VLTUnitManager> makeUnitManager(std::int64_t articleRatio) {
    return VLTUnitManager::managerForUnitId(
        "unit-1", std::make_shared<MivoUnitUseCase>(std::make_shared<FixedUnitApi>(articleRatio)));
}

}  // namespace velotra::testing
