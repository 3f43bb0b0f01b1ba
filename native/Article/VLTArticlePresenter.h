#pragma once

#include <velotra/native/Article/VLTArticleInteractorProtocol.h>
#include <velotra/native/Article/VLTArticlePresenterProtocol.h>
#include <velotra/native/Article/VLTArticleViewProtocol.h>

#include <memory>

namespace velotra {

class VLTArticle;

/// The logic of one article view for one article: an impression is recorded
/// once per article object, a click is recorded, reported and opens the
/// article's source page with the landing watched.
///
/// Trust: the source URL comes from the server; one that is missing or is
/// no URL opens nothing and starts no landing check (the click is still
/// recorded and reported).
///
/// Lifetime: the view owns its presenter; the presenter holds the view
/// weakly. Main thread only. Make it with create().
class VLTArticlePresenter : public VLTArticlePresenterProtocol {
public:
    /// `initWithArticle:view:interactor:` - null without an article or an interactor.
    static std::shared_ptr<VLTArticlePresenter> create(std::shared_ptr<VLTArticle> article,
                                                       const std::shared_ptr<VLTArticleViewProtocol>& view,
                                                       std::shared_ptr<VLTArticleInteractorProtocol> interactor);
    VLTArticlePresenter(std::shared_ptr<VLTArticle> article, const std::shared_ptr<VLTArticleViewProtocol>& view,
                        std::shared_ptr<VLTArticleInteractorProtocol> interactor);

    const std::shared_ptr<VLTArticle>& article() const { return article_; }
    std::shared_ptr<VLTArticleViewProtocol> view() const { return view_.lock(); }
    const std::shared_ptr<VLTArticleInteractorProtocol>& interactor() const { return interactor_; }

    /// Once per article object: records the impression, then tells the view.
    void impressed() override;
    /// Records the click, tells the view, then opens the source page.
    void clicked() override;

private:
    std::shared_ptr<VLTArticle> article_;
    std::weak_ptr<VLTArticleViewProtocol> view_;
    std::shared_ptr<VLTArticleInteractorProtocol> interactor_;
};

}  // namespace velotra
