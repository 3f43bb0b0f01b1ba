/*
 * Turns an article-page request into a deferred signal for one page of kPageSize articles. A nil
 * cursor gives a signal that completes empty and sends nothing, while any set cursor, empty
 * included, is passed on as the query key.
 */
#include <velotra/feed/Data/VLTFeedArticleRemoteDataSource.h>

#include <velotra/core/Velotra.h>

namespace velotra {

VLTFeedArticleRemoteDataSource::VLTFeedArticleRemoteDataSource(
    std::string unitId, std::shared_ptr<VLTArticleRequestProtocol> articleRequest,
    std::optional<std::vector<std::string>> categories)
    : unitId_(std::move(unitId)),
      articleRequest_(std::move(articleRequest)),
      categories_(std::move(categories)) {}

platform::Signal<VLTFeedArticleResponse> VLTFeedArticleRemoteDataSource::loadArticles(
    const std::optional<std::string>& cursor) {
    using Result = platform::Signal<VLTFeedArticleResponse>;
    if (!cursor) return Result::empty();
    auto request = articleRequest_;
    auto unitId = unitId_;
    // Unset categories become an empty list, so the request always receives a list.
    auto categories = categories_.value_or(std::vector<std::string>());
    // The cursor is known to be set here; its text travels as the query key.
    auto queryKey = *cursor;
    return Result::defer([request, unitId, categories, queryKey] {
        Result page;
        request->loadArticles(
            unitId, kPageSize, categories, queryKey, Velotra::sharedInstance()->userProfile(),
            [page](VLTArticleRequestProtocol::ArticleList articles, std::optional<std::string> next) {
                page.sendValue(VLTFeedArticleResponse(std::move(articles), std::move(next)));
            },
            [page](const VLTError& error) { page.fail(error.streamError()); });
        return page;
    });
}

}  // namespace velotra
