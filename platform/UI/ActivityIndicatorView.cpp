/*
 * Keeps the spinner's hidden flag in step with animating and hidesWhenStopped, and sizes the
 * spinner by its style.
 */
#include <velotra/platform/UI/ActivityIndicatorView.h>

namespace velotra::platform {

ActivityIndicatorView::ActivityIndicatorView(Style style) : style_(style) {
    Size size = intrinsicContentSize();
    setFrame(Rect{{}, size});
    // It starts stopped, so it is hidden under the default hidesWhenStopped.
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // A running spinner stays visible whatever the flag says.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    bool large = style_ == Style::WhiteLarge || style_ == Style::Large;
    // Medium, the default, gives 20 by 20.
    return large ? Size{37, 37} : Size{20, 20};
}

}  // namespace velotra::platform
