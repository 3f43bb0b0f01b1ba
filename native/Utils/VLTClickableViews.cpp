/*
 * Keeps a list of views together with the tap recognizers attached to them. set first detaches the
 * recognizers from the previous call. It then gives each non-null view user interaction and a new
 * recognizer that calls onTap, and records the view and recognizer pair so the next set or the
 * destructor can remove it again.
 */
#include <velotra/native/Utils/VLTClickableViews.h>

namespace velotra {

void VLTClickableViews::removeRecognizers() {
    // A view that has already been destroyed fails the lock and is skipped; its recognizer is
    // dropped by the clear.
    for (auto& [view, recognizer] : recognizers_)
        if (auto v = view.lock()) v->removeGestureRecognizer(recognizer);
    recognizers_.clear();
}

void VLTClickableViews::set(std::vector<std::shared_ptr<platform::View>> views, const TapHandler& onTap) {
    removeRecognizers();
    views_ = std::move(views);
    for (const auto& view : views_) {
        if (!view) continue;
        view->setUserInteractionEnabled(true);
        auto recognizer = std::make_shared<platform::TapGestureRecognizer>(onTap);
        view->addGestureRecognizer(recognizer);
        recognizers_.emplace_back(view, recognizer);
    }
}

}  // namespace velotra
