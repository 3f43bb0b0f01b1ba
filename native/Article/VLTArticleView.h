#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTrackableView.h>
#include <velotra/native/Article/VLTArticleViewProtocol.h>
#include <velotra/native/Utils/VLTClickableViews.h>
#include <velotra/platform/UI/View.h>

#include <functional>
#include <memory>
#include <vector>

namespace velotra::testing {
class VLTArticleViewTestAccess;
}

namespace velotra {

class VLTArticle;
class VLTArticleView;
class VLTArticlePresenter;
class VLTNativeProvider;

/// The host's delegate of an article view, held weakly; both messages are
/// optional. Each names the article it is about. Main thread.
class VELOTRANATIVE_EXPORT VLTArticleViewDelegate {
public:
    virtual ~VLTArticleViewDelegate() = default;
    /// `VLTArticleView:didImpressArticle:` - the article's impression was recorded (once per article).
    virtual void VLTArticleViewDidImpressArticle(VLTArticleView&, const std::shared_ptr<VLTArticle>&) {}
    /// `VLTArticleView:didClickArticle:` - a click on the article was recorded.
    virtual void VLTArticleViewDidClickArticle(VLTArticleView&, const std::shared_ptr<VLTArticle>&) {}
};

/// The view in which a host shows one article. The host lays out its own
/// subviews inside it and hands the clickable ones to the view: a finished
/// tap on any of them is a click (there is no click gate for articles). The
/// shared impression tracker counts the impression while the view is in a
/// window. A click records the click, tells the delegate and opens the
/// article's source page through the host's launcher, with the landing
/// watched by a landing reward manager.
///
/// Trust: the article is the server's; its source URL is only handed to the
/// launcher, and one that is missing or no URL opens nothing.
///
/// Threading: main thread only.
///
/// Lifetime: the view owns its presenter, made afresh for every article; the
/// tracker holds the view while it is in a window. The delegate is weak.
///
/// Made in two phases: create() makes the view and runs the virtual
/// initialize(); a subclass extends initialize() (nothing to do in the base).
class VELOTRANATIVE_EXPORT VLTArticleView : public platform::View,
                                            public VLTArticleViewProtocol,
                                            public MivoImpressionTrackableView {
public:
    /// `initWithFrame:`
    static std::shared_ptr<VLTArticleView> create(platform::Rect frame = {});
    explicit VLTArticleView(platform::Rect frame = {});
    virtual void initialize() {}

    std::shared_ptr<VLTArticleViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLTArticleViewDelegate>& delegate) { delegate_ = delegate; }

    const std::vector<std::shared_ptr<platform::View>>& clickableViews() const { return clickableViews_.views(); }
    /// `setClickableViews:` - each view takes user interaction and one tap
    /// recognizer of this view; those added to earlier clickable views go first.
    void setClickableViews(std::vector<std::shared_ptr<platform::View>> views);

    const std::shared_ptr<VLTArticle>& article() const { return article_; }
    /// `setArticle:` - a new provider and presenter for the article (none for
    /// a null article) and the impression count started again.
    void setArticle(const std::shared_ptr<VLTArticle>& article);

    // VLTArticleViewProtocol
    void handleImpression(const std::shared_ptr<VLTArticle>& article) override;
    void handleClick(const std::shared_ptr<VLTArticle>& article) override;

    // MivoImpressionTrackableView
    /// Yes exactly while an article is set.
    bool shouldTrackImpression() override { return article_ != nullptr; }
    /// Tells the presenter the article was impressed.
    void viewDidImpressed() override;

    /// Registered with the impression tracker in a window, deregistered out of it.
    void didMoveToWindow() override;
    std::string className() const override { return "VLTArticleView"; }

private:
    friend class testing::VLTArticleViewTestAccess;
    using PresenterMaker = std::function<std::shared_ptr<VLTArticlePresenter>(
        const std::shared_ptr<VLTArticle>&, const std::shared_ptr<VLTArticleViewProtocol>&)>;

    void clickableViewTapped(platform::GestureRecognizer& recognizer);

    std::weak_ptr<VLTArticleViewDelegate> delegate_;
    VLTClickableViews clickableViews_;
    std::shared_ptr<VLTArticle> article_;
    std::shared_ptr<VLTArticlePresenter> presenter_;
    std::shared_ptr<VLTNativeProvider> provider_;
    PresenterMaker presenterMaker_;  // tests only; empty: the provider's presenter
};

}  // namespace velotra
