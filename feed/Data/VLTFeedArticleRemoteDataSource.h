#pragma once

#include <velotra/core/Article/VLTArticleRequestProtocol.h>
#include <velotra/feed/Data/VLTFeedArticleDataSource.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Article pages from the campaign API through the core's article request.
/// Articles are neither encoded nor pooled here.
class VLTFeedArticleRemoteDataSource : public VLTFeedArticleDataSource {
public:
    /// Pages of this many articles.
    static constexpr std::uint64_t kPageSize = 30;

    /// On the given request object (not null; the feed's provider hands in
    /// the core's when the host gave none).
    VLTFeedArticleRemoteDataSource(std::string unitId, std::shared_ptr<VLTArticleRequestProtocol> articleRequest,
                                   std::optional<std::vector<std::string>> categories);

    const std::string& unitId() const { return unitId_; }
    const std::shared_ptr<VLTArticleRequestProtocol>& articleRequest() const { return articleRequest_; }
    const std::optional<std::vector<std::string>>& categories() const { return categories_; }

    /// Sends `loadArticlesForUnitId:size:categories:queryKey:userProfile:...`
    /// with size 30, the categories, the cursor as query key and the facade's
    /// current profile, when subscribed (not at all for a nil cursor).
    platform::Signal<VLTFeedArticleResponse> loadArticles(const std::optional<std::string>& cursor) override;

private:
    std::string unitId_;
    std::shared_ptr<VLTArticleRequestProtocol> articleRequest_;
    std::optional<std::vector<std::string>> categories_;
};

}  // namespace velotra
