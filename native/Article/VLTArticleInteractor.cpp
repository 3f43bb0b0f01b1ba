/*
 * Turns an article presenter's requests into core calls. Impressions and clicks each go to a
 * freshly made VLTTracker. Opening a page first attaches the landing reward manager, when there is
 * one, to the URL's absolute string, then hands the facade's launcher a launch info built from
 * that same string. createLaunchInfo chooses the browser from the article creative's landing type.
 */
#include <velotra/native/Article/VLTArticleInteractor.h>

#include <velotra/core/Ad/Tracker/VLTTracker.h>
#include <velotra/core/Launcher/VLTLauncher.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Velotra.h>

namespace velotra {

namespace {
// The landing type whose page opens in the kit's own browser.
constexpr std::int32_t kArticleInAppLandingType = 3;
}  // namespace

VLTArticleInteractor::VLTArticleInteractor(std::shared_ptr<VLTLandingRewardManager> landingRewardManager)
    : landingRewardManager_(std::move(landingRewardManager)) {}

void VLTArticleInteractor::recordImpression(const std::shared_ptr<VLTArticle>& article) {
    VLTTracker().impressed(article);
}

void VLTArticleInteractor::recordClick(const std::shared_ptr<VLTArticle>& article) { VLTTracker().clicked(article); }

void VLTArticleInteractor::openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>& article) {
    openUrl(url, article, nullptr, nullptr);
}

void VLTArticleInteractor::openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>& article,
                                   StartCallback onStart, CompleteCallback onComplete) {
    // One text for both, so the launcher keeps the landing the manager set.
    const std::string& text = url.absoluteString();
    // With no manager there is no landing watch, the callbacks are simply dropped, and the page
    // still opens.
    if (landingRewardManager_)
        landingRewardManager_->attach(text, article, std::move(onStart), std::move(onComplete));
    Velotra::sharedInstance()->launcher()->open(createLaunchInfo(text, article));
}

std::shared_ptr<VLTLaunchInfo> VLTArticleInteractor::createLaunchInfo(const std::string& url,
                                                                      const std::shared_ptr<VLTArticle>& article) {
    // A null article counts as external; otherwise only type 3 stays in the app, so types 1, 2 or
    // 8 give external true and 3 gives false.
    const bool external = !article || article->creative()->landingType() != kArticleInAppLandingType;
    return std::make_shared<VLTLaunchInfo>(url, nullptr, article, external);
}

}  // namespace velotra
