#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Article/VLTArticleRequestProtocol.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Network/VLTError.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Loads a unit's content articles page by page, following the query key the
/// server returns. Every article it hands out has its click URL encoded
/// (VLTClickUrlEncoder with no ad, nil when that fails); articles are not pooled.
///
/// Each load takes the current user profile once (from the host facts it was
/// made with) and asks the provider's articleRequest for the page with the
/// loader's categories. On
/// success it stores the reply's query key (nil included) and counts the
/// success, then encodes every article (unless the request encodes them: the
/// kit's request object builds and encodes the page off the main thread, so
/// the loader only hands it on); a non-empty page goes to onSuccess,
/// an empty one fails with code 4. A failed request passes its VLTError on and
/// leaves key and count as they were. Without a user profile nothing is sent
/// and the load fails with code 2.
///
/// Callbacks are optional and arrive on the main queue, never inside the call.
/// A load in flight keeps its loader alive until its reply has been handled.
/// `isLoading` is informational and refuses nothing.
class VELOTRA_EXPORT VLTArticleLoader : public std::enable_shared_from_this<VLTArticleLoader> {
public:
    using ArticleList = std::vector<std::shared_ptr<VLTArticle>>;
    using ArticlesHandler = std::function<void(ArticleList articles)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    /// `initWithUnitId:`
    /// Makes the request object of each load: a new one on every call.
    using RequestFactory = std::function<std::shared_ptr<VLTArticleRequestProtocol>()>;

    /// Loads go through `requestFactory`; without one (the default), through
    /// the kit's provider's articleRequest, bound when the loader is made.
    /// Tests hand in a fake.
    static std::shared_ptr<VLTArticleLoader> create(std::string unitId, RequestFactory requestFactory = {});

    VLTArticleLoader() = delete;
    VLTArticleLoader(const VLTArticleLoader&) = delete;
    VLTArticleLoader& operator=(const VLTArticleLoader&) = delete;

    const std::string& unitId() const { return unitId_; }
    bool isLoading() const { return isLoading_.load(); }
    /// The query key of the last successful reply (nil included).
    std::optional<std::string> queryKey() const;
    /// Successful replies since the last first-page load.
    std::uint64_t loadSuccessCount() const;

    /// `categories`: sent with every request, joined by ","; none when empty.
    std::vector<std::string> categories() const;
    /// `setCategories:`: the categories of the loads that start afterwards.
    void setCategories(std::vector<std::string> categories);

    /// `isNeededQueryKey`: a reply has succeeded since the last first-page load.
    bool isNeededQueryKey() const;
    /// `hasQueryKey`: the stored query key is non-nil and not empty.
    bool hasQueryKey() const;

    /// `loadArticlesWithSize:onSuccess:onFailure:` - forgets the query key and
    /// the count, then loads the first page.
    void loadArticles(std::uint64_t size, ArticlesHandler onSuccess, FailureHandler onFailure);
    /// `loadNextArticlesWithSize:onSuccess:onFailure:` - loads with the stored
    /// key (the first page before any success). When a page has come back
    /// without a key, fails with code 2 and sends nothing.
    void loadNextArticles(std::uint64_t size, ArticlesHandler onSuccess, FailureHandler onFailure);
    /// `loadArticlesWithSize:queryKey:onSuccess:onFailure:` - the load itself.
    void loadArticles(std::uint64_t size, const std::optional<std::string>& queryKey, ArticlesHandler onSuccess,
                      FailureHandler onFailure);

    /// A new request object on every call, from the factory the loader was made with.
    std::shared_ptr<VLTArticleRequestProtocol> articleRequest() const;

    /// Encodes each article's click URL with `userProfile` (no ad) into its
    /// creative's `encodedClickUrl`, nil when encoding fails.
    static void encodeClickUrls(const ArticleList& articles, const std::shared_ptr<VLTUserProfile>& userProfile);

private:
    struct Passkey {};

public:
    VLTArticleLoader(Passkey, std::string unitId, RequestFactory requestFactory, VLTHostFacts hostFacts);

private:
    const std::string unitId_;
    const RequestFactory requestFactory_;
    const VLTHostFacts hostFacts_;
    std::atomic<bool> isLoading_{false};
    mutable std::mutex mutex_;
    std::optional<std::string> queryKey_;
    std::uint64_t loadSuccessCount_ = 0;
    std::vector<std::string> categories_;
};

}  // namespace velotra
