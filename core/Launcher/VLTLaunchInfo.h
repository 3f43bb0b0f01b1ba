#pragma once

#include <velotra/VelotraExport.h>

#include <memory>
#include <string>

namespace velotra {

class VLTAd;
class VLTArticle;

/// One click's landing: its URL, the ad or article clicked, and whether the
/// landing opens outside the app. An immutable value.
class VELOTRA_EXPORT VLTLaunchInfo {
public:
    /// `initWithURL:ad:article:shouldLandingExternalBrowser:`
    VLTLaunchInfo(std::string url, std::shared_ptr<VLTAd> ad, std::shared_ptr<VLTArticle> article,
                  bool shouldLandingExternalBrowser)
        : url_(std::move(url)),
          ad_(std::move(ad)),
          article_(std::move(article)),
          shouldLandingExternalBrowser_(shouldLandingExternalBrowser) {}
    VLTLaunchInfo() = delete;

    const std::string& url() const { return url_; }
    /// The ad clicked; null for an article.
    const std::shared_ptr<VLTAd>& ad() const { return ad_; }
    /// The article clicked; null for an ad.
    const std::shared_ptr<VLTArticle>& article() const { return article_; }
    bool shouldLandingExternalBrowser() const { return shouldLandingExternalBrowser_; }

private:
    const std::string url_;
    const std::shared_ptr<VLTAd> ad_;
    const std::shared_ptr<VLTArticle> article_;
    const bool shouldLandingExternalBrowser_;
};

}  // namespace velotra
