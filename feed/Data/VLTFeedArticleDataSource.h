#pragma once

#include <velotra/feed/Data/VLTFeedArticleResponse.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <optional>
#include <string>

namespace velotra {

/// Where the feed's article pages come from.
class VLTFeedArticleDataSource {
public:
    virtual ~VLTFeedArticleDataSource() = default;

    /// `loadArticlesWithCursor:` - a cold signal of one page. A nil cursor
    /// completes at once without a value and requests nothing; an empty one
    /// asks for the first page. Fails with the request's VLTError as a stream error.
    virtual platform::Signal<VLTFeedArticleResponse> loadArticles(const std::optional<std::string>& cursor) = 0;
};

}  // namespace velotra
