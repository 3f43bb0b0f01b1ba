#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Network/VLTError.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// One page of a unit's content articles from the campaign API.
class VELOTRA_EXPORT VLTArticleRequestProtocol {
public:
    using ArticleList = std::vector<std::shared_ptr<VLTArticle>>;
    /// The page's articles in reply order and the query key of the next page (nil without one).
    using SuccessHandler = std::function<void(ArticleList articles, std::optional<std::string> queryKey)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    virtual ~VLTArticleRequestProtocol() = default;

    /// `loadArticlesForUnitId:size:categories:queryKey:userProfile:onSuccess:onFailure:`
    /// - loads the page that `queryKey` names (the first one when nil or
    /// empty), of the given categories (all when empty). Each callback is
    /// called only when set, on the main queue, never inside the call.
    virtual void loadArticles(const std::string& unitId, std::uint64_t size,
                              const std::vector<std::string>& categories,
                              const std::optional<std::string>& queryKey,
                              const std::shared_ptr<VLTUserProfile>& userProfile, SuccessHandler onSuccess,
                              FailureHandler onFailure) = 0;

    /// Whether the articles it delivers already carry their encoded click URLs
    /// (VLTClickUrlEncoder with no ad and the profile given to loadArticles,
    /// nil where that fails), so that their receiver does not encode them
    /// again. No by default: the receiver encodes them.
    virtual bool encodesClickUrls() const { return false; }
};

}  // namespace velotra
