/*
 * Keeps a page-dot control's count non-negative and its current page inside that count, and sizes
 * the dot row from the count.
 */
#include <velotra/platform/UI/PageControl.h>

#include <algorithm>

namespace velotra::platform {

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Re-clamps the current page, which a smaller count may leave out of range.
    setCurrentPage(current_);
    invalidateIntrinsicContentSize();
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
}

Size PageControl::sizeForNumberOfPages(int pages) const {
    if (pages <= 0) return Size{0, 0};
    // Three pages give 3 × 7 + 2 × 9 = 39 points wide.
    return Size{pages * 7.0 + (pages - 1) * 9.0, 26};
}

std::string PageControl::describeContent() const {
    return "page=" + std::to_string(current_) + "/" + std::to_string(pages_);
}

}  // namespace velotra::platform
