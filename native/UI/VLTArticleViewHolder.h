#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/View.h>

#include <memory>

namespace velotra {

class VLTArticle;

/// The base of the views that show one article at a time (the default
/// article holder, the feed's article card): it keeps the article it last
/// rendered. A holder is made once and rendered again for each article.
///
/// Made in two phases: create<T>() makes the object and then runs the
/// virtual initialize(), so a subclass's overrides (its layout name, its
/// padding) already apply while it builds itself. Main thread only.
class VELOTRANATIVE_EXPORT VLTArticleViewHolder : public platform::View {
public:
    /// A holder of class T (this class or a subclass), initialized.
    template <class T = VLTArticleViewHolder>
    static std::shared_ptr<T> create(platform::Rect frame = {}) {
        auto holder = std::make_shared<T>(frame);
        holder->initialize();
        return holder;
    }
    explicit VLTArticleViewHolder(platform::Rect frame = {}) : View(frame) {}

    /// Second construction phase. Nothing in the base.
    virtual void initialize() {}

    const std::shared_ptr<VLTArticle>& article() const { return article_; }
    /// `renderArticle:` - stores the article. Subclasses call it first.
    virtual void renderArticle(const std::shared_ptr<VLTArticle>& article) { article_ = article; }

    std::string className() const override { return "VLTArticleViewHolder"; }

private:
    std::shared_ptr<VLTArticle> article_;
};

}  // namespace velotra
