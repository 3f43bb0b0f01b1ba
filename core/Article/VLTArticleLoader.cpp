/*
 * Implements paged article loading. The public loadArticles resets the stored key and count and
 * then loads the first page, loadNextArticles reuses the stored key, and the keyed loadArticles
 * sends the request and records the reply. The mutex guards the query key, the count and the
 * categories, which reply callbacks update while callers read them; isLoading_ is atomic instead.
 */
#include <velotra/core/Article/VLTArticleLoader.h>

#include <velotra/core/Ad/VLTClickUrlEncoder.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra {

// create() is the composition root's (core/DependencyInjection/VelotraInternalDefaults.cpp).

VLTArticleLoader::VLTArticleLoader(Passkey, std::string unitId, RequestFactory requestFactory, VLTHostFacts hostFacts)
    : unitId_(std::move(unitId)), requestFactory_(std::move(requestFactory)), hostFacts_(std::move(hostFacts)) {}

std::optional<std::string> VLTArticleLoader::queryKey() const {
    std::lock_guard lock(mutex_);
    return queryKey_;
}

std::uint64_t VLTArticleLoader::loadSuccessCount() const {
    std::lock_guard lock(mutex_);
    return loadSuccessCount_;
}

std::vector<std::string> VLTArticleLoader::categories() const {
    std::lock_guard lock(mutex_);
    return categories_;
}

void VLTArticleLoader::setCategories(std::vector<std::string> categories) {
    std::lock_guard lock(mutex_);
    // Swapping moves the new list in without copying; the old list ends up in the parameter and is
    // destroyed on return.
    categories_.swap(categories);
}

bool VLTArticleLoader::isNeededQueryKey() const {
    return loadSuccessCount() != 0;
}

bool VLTArticleLoader::hasQueryKey() const {
    std::lock_guard lock(mutex_);
    // An empty key counts as no key, so a reply whose key is "" also ends paging.
    return queryKey_ && !queryKey_->empty();
}

void VLTArticleLoader::loadArticles(std::uint64_t size, ArticlesHandler onSuccess, FailureHandler onFailure) {
    {
        std::lock_guard lock(mutex_);
        queryKey_.reset();
        loadSuccessCount_ = 0;
    }
    loadArticles(size, std::nullopt, std::move(onSuccess), std::move(onFailure));
}

void VLTArticleLoader::loadNextArticles(std::uint64_t size, ArticlesHandler onSuccess, FailureHandler onFailure) {
    // Before any success the count is 0, so this falls through to a first-page load. Example:
    // count 2 with key nullopt is refused with code 2, posted to the main loop, and nothing is
    // sent.
    if (isNeededQueryKey() && !hasQueryKey()) {
        platform::RunLoop::main().post([onFailure] {
            if (onFailure) onFailure(VLTError(VLTErrorCodeInvalidRequest));
        });
        return;
    }
    // queryKey() takes the lock itself, so the mutex is not held while the request starts.
    loadArticles(size, queryKey(), std::move(onSuccess), std::move(onFailure));
}

void VLTArticleLoader::loadArticles(std::uint64_t size, const std::optional<std::string>& queryKey,
                                    ArticlesHandler onSuccess, FailureHandler onFailure) {
    isLoading_ = true;
    std::shared_ptr<VLTUserProfile> profile = hostFacts_.userProfile();
    // shared_from_this needs the loader to be owned by a shared_ptr (as create gives). The
    // captured self keeps the loader alive until the reply is handled.
    auto self = shared_from_this();
    auto request = articleRequest();
    // Read before the call so the reply handler knows whether the request already encoded the
    // page.
    const bool encoded = request->encodesClickUrls();
    request->loadArticles(
        unitId_, size, categories(), queryKey, profile,
        [self, encoded, profile, onSuccess, onFailure](ArticleList articles, std::optional<std::string> next) {
            {
                std::lock_guard lock(self->mutex_);
                // The key is replaced even when the reply has none, so a keyless page ends paging
                // through loadNextArticles.
                self->queryKey_ = std::move(next);
                ++self->loadSuccessCount_;
            }
            if (!encoded) encodeClickUrls(articles, profile);
            self->isLoading_ = false;
            // The key and count are already updated at this point, so an empty page still counts
            // as a success and still moves the key.
            if (articles.empty()) {
                if (onFailure) onFailure(VLTError(VLTErrorCodeEmptyResponse));
                return;
            }
            if (onSuccess) onSuccess(std::move(articles));
        },
        [self, onFailure](const VLTError& error) {
            self->isLoading_ = false;
            if (onFailure) onFailure(error);
        });
}

std::shared_ptr<VLTArticleRequestProtocol> VLTArticleLoader::articleRequest() const {
    return requestFactory_();
}

void VLTArticleLoader::encodeClickUrls(const ArticleList& articles,
                                       const std::shared_ptr<VLTUserProfile>& userProfile) {
    for (const auto& article : articles) {
        // Null entries are skipped rather than dereferenced.
        if (!article) continue;
        const auto& creative = article->creative();
        // Passing nullptr as the ad leaves ad-only macros such as the campaign payload unreplaced,
        // while profile macros are filled in.
        creative->setEncodedClickUrl(VLTClickUrlEncoder(creative->clickUrl(), nullptr, userProfile).encode());
    }
}

}  // namespace velotra
