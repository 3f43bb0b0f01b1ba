#pragma once

#include <velotra/core/Models/VLTArticle.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// One page of articles and the server's query key of the next page (nil without one).
class VLTFeedArticleResponse {
public:
    using ArticleList = std::vector<std::shared_ptr<VLTArticle>>;

    /// `initWithArticles:cursor:` (also `responseWithArticles:cursor:`)
    VLTFeedArticleResponse(ArticleList articles, std::optional<std::string> cursor)
        : articles_(std::move(articles)), cursor_(std::move(cursor)) {}

    const ArticleList& articles() const { return articles_; }
    const std::optional<std::string>& cursor() const { return cursor_; }

private:
    ArticleList articles_;
    std::optional<std::string> cursor_;
};

}  // namespace velotra
