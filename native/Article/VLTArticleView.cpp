/*
 * Hosts one article and links it to its presenter and the shared impression tracker. setArticle
 * builds a presenter for the article and restarts the tracker's count for this view. Finished taps
 * on the clickable views reach the presenter's clicked. Entering or leaving a window registers or
 * deregisters the view with the tracker, which later calls viewDidImpressed. The presenter answers
 * through handleImpression and handleClick, which forward to the weak delegate.
 */
#include <velotra/native/Article/VLTArticleView.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/native/Article/VLTArticlePresenter.h>
#include <velotra/native/DependencyInjection/VLTNativeProvider.h>

namespace velotra {

std::shared_ptr<VLTArticleView> VLTArticleView::create(platform::Rect frame) {
    auto view = std::make_shared<VLTArticleView>(frame);
    view->initialize();
    return view;
}

VLTArticleView::VLTArticleView(platform::Rect frame) : View(frame) {}

void VLTArticleView::setArticle(const std::shared_ptr<VLTArticle>& article) {
    article_ = article;
    // shared_from_this requires the view to be owned by a shared_ptr, as create makes it.
    auto me = std::static_pointer_cast<VLTArticleView>(shared_from_this());
    std::shared_ptr<VLTArticleViewProtocol> asView = me;
    if (presenterMaker_) {
        // The test maker is not called for a null article, while the provider path is handed the
        // null article as it is.
        presenter_ = article ? presenterMaker_(article, asView) : nullptr;
    } else {
        provider_ = kitNativeProvider();
        presenter_ = provider_->createArticlePresenter(article, asView);
    }
    MivoImpressionTracker::sharedInstance().resetView(me);
}

void VLTArticleView::setClickableViews(std::vector<std::shared_ptr<platform::View>> views) {
    std::weak_ptr<VLTArticleView> weak = std::static_pointer_cast<VLTArticleView>(shared_from_this());
    // The weak capture keeps the tap recognizers from holding the view alive.
    clickableViews_.set(std::move(views), [weak](platform::GestureRecognizer& recognizer) {
        if (auto me = weak.lock()) me->clickableViewTapped(recognizer);
    });
}

void VLTArticleView::clickableViewTapped(platform::GestureRecognizer& recognizer) {
    // Only finished taps count, so a gesture that merely began or was cancelled is no click.
    if (recognizer.state() != platform::GestureState::Ended) return;
    if (presenter_) presenter_->clicked();
}

void VLTArticleView::didMoveToWindow() {
    View::didMoveToWindow();
    auto me = weak_from_this().lock();  // none while the view is being destroyed
    if (!me) return;
    auto& tracker = MivoImpressionTracker::sharedInstance();
    if (window())
        tracker.registerView(me);
    else
        tracker.deregisterView(me);
}

void VLTArticleView::viewDidImpressed() {
    if (presenter_) presenter_->impressed();
}

void VLTArticleView::handleImpression(const std::shared_ptr<VLTArticle>& article) {
    if (auto d = delegate_.lock()) d->VLTArticleViewDidImpressArticle(*this, article);
}

void VLTArticleView::handleClick(const std::shared_ptr<VLTArticle>& article) {
    if (auto d = delegate_.lock()) d->VLTArticleViewDidClickArticle(*this, article);
}

}  // namespace velotra
