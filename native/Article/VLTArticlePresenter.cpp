/*
 * Drives one article view. An impression goes to the interactor and then the view, and is skipped
 * once the article reports it was already impressed. A click always goes to the interactor and the
 * view; then the source URL, if it parses and has a scheme, is opened with no callbacks. The view
 * is held weakly, so a vanished view only misses the notices.
 */
#include <velotra/native/Article/VLTArticlePresenter.h>

#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/native/Utils/VLTURLConverter.h>

namespace velotra {

std::shared_ptr<VLTArticlePresenter> VLTArticlePresenter::create(
    std::shared_ptr<VLTArticle> article, const std::shared_ptr<VLTArticleViewProtocol>& view,
    std::shared_ptr<VLTArticleInteractorProtocol> interactor) {
    // Both are required because every handler needs them; a null view is accepted.
    if (!article || !interactor) return nullptr;
    return std::make_shared<VLTArticlePresenter>(std::move(article), view, std::move(interactor));
}

VLTArticlePresenter::VLTArticlePresenter(std::shared_ptr<VLTArticle> article,
                                         const std::shared_ptr<VLTArticleViewProtocol>& view,
                                         std::shared_ptr<VLTArticleInteractorProtocol> interactor)
    : article_(std::move(article)), view_(view), interactor_(std::move(interactor)) {}

void VLTArticlePresenter::impressed() {
    if (!article_ || !interactor_ || article_->isImpressed()) return;
    interactor_->recordImpression(article_);
    if (auto view = view_.lock()) view->handleImpression(article_);
}

void VLTArticlePresenter::clicked() {
    if (!article_ || !interactor_) return;
    interactor_->recordClick(article_);
    if (auto view = view_.lock()) view->handleClick(article_);
    auto url = VLTURLConverter::stringToURL(article_->sourceUrl());
    // A string that parses but has no scheme, such as a bare path, opens nothing.
    if (!url || url->scheme().empty()) {
        VLTLog(article_->identifier() + " has no valid source URL; nothing is opened.");
        return;
    }
    interactor_->openUrl(*url, article_, nullptr, nullptr);
}

}  // namespace velotra
