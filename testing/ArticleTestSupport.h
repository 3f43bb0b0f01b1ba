#pragma once
// Test support of the article views (tests only).

#include <velotra/core/Models/VLTArticle.h>
#include <velotra/native/Article/VLTArticleInteractorProtocol.h>

#include <memory>
#include <string>
#include <vector>

namespace velotra::testing {

/// An article interactor that writes each call into a journal (shared with a
/// recording host, so the order across both shows). recordImpression marks
/// the article impressed, as the real trackers do.
class FakeArticleInteractor : public VLTArticleInteractorProtocol {
public:
    explicit FakeArticleInteractor(std::vector<std::string>& journal) : journal_(journal) {}
    void recordImpression(const std::shared_ptr<VLTArticle>& article) override {
        journal_.push_back("recordImpression");
        article->setAsImpressed();
    }
    void recordClick(const std::shared_ptr<VLTArticle>&) override { journal_.push_back("recordClick"); }
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>& article) override {
        openUrl(url, article, nullptr, nullptr);
    }
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTArticle>&, StartCallback start,
                 CompleteCallback done) override {
        journal_.push_back("open " + url.absoluteString() + (start || done ? " +callbacks" : ""));
    }

private:
    std::vector<std::string>& journal_;
};

}  // namespace velotra::testing
