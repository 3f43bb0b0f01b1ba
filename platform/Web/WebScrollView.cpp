/*
 * Moves the scroll offset by moving the bounds origin, and tells the delegate only when the offset
 * really changed.
 */
#include "platform/Web/WebScrollView.h"

namespace velotra::platform {

void WebScrollViewDelegate::scrollViewDidScroll(WebScrollView&) {}

void WebScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

}  // namespace velotra::platform
