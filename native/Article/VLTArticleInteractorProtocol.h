#pragma once

#include <velotra/core/Ad/Reward/VLTRewardResult.h>
#include <velotra/platform/Foundation/URL.h>

#include <functional>
#include <memory>

namespace velotra {

class VLTArticle;

/// What an article presenter asks of the core: the trackers and the opening
/// of the article's source page. It decides nothing. Main thread only;
/// callbacks arrive on the main thread.
class VLTArticleInteractorProtocol {
public:
    using StartCallback = std::function<void()>;
    using CompleteCallback = std::function<void(VLTRewardResult)>;

    virtual ~VLTArticleInteractorProtocol() = default;

    virtual void recordImpression(const std::shared_ptr<VLTArticle>& article) = 0;
    virtual void recordClick(const std::shared_ptr<VLTArticle>& article) = 0;
    /// `openUrl:forArticle:` - openUrl with no callbacks.
    virtual void openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>& article) = 0;
    /// `openUrl:forArticle:onStart:onComplete:` - the landing reward manager
    /// is attached with the URL's text, then the launcher opens the same text.
    virtual void openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>& article, StartCallback onStart,
                         CompleteCallback onComplete) = 0;
};

}  // namespace velotra
