#pragma once

#include <velotra/core/Ad/Reward/VLTLandingRewardManager.h>
#include <velotra/core/Launcher/VLTLaunchInfo.h>
#include <velotra/native/Article/VLTArticleInteractorProtocol.h>

#include <memory>
#include <string>

namespace velotra {

/// Carries out an article presenter's requests against the core: the
/// trackers (VLTTracker, once per article object) and the source page (the
/// landing reward manager watches the landing, then the facade's launcher
/// opens it). Tracker failures are swallowed.
///
/// Holds its landing reward manager strongly; each presenter has its own
/// interactor. Main thread only.
class VLTArticleInteractor : public VLTArticleInteractorProtocol {
public:
    /// `initWithLandingRewardManager:`
    explicit VLTArticleInteractor(std::shared_ptr<VLTLandingRewardManager> landingRewardManager);

    const std::shared_ptr<VLTLandingRewardManager>& landingRewardManager() const { return landingRewardManager_; }

    /// A new VLTTracker's impressed:.
    void recordImpression(const std::shared_ptr<VLTArticle>& article) override;
    /// A new VLTTracker's clicked:.
    void recordClick(const std::shared_ptr<VLTArticle>& article) override;
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>& article) override;
    /// Attaches the landing reward manager with the URL's text and the
    /// callbacks, then opens a launch info of the same text through the
    /// facade's launcher.
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>& article, StartCallback onStart,
                 CompleteCallback onComplete) override;

    /// The launch info of an article's page: the external browser unless the
    /// creative's landing type is 3 (the kit's own browser).
    static std::shared_ptr<VLTLaunchInfo> createLaunchInfo(const std::string& url,
                                                           const std::shared_ptr<VLTArticle>& article);

private:
    std::shared_ptr<VLTLandingRewardManager> landingRewardManager_;
};

}  // namespace velotra
