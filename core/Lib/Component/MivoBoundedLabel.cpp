/*
 * Draws a label's text inside its rectangle shrunk by the padding, and reports an intrinsic size
 * grown by the same padding.
 */
#include <velotra/core/Lib/Component/MivoBoundedLabel.h>

namespace velotra {

void MivoBoundedLabel::drawTextInRect(platform::Rect rect) {
    // With padding top 1, left 2, bottom 3, right 4, the rect {0, 0, 100, 30} becomes {2, 1, 94,
    // 26}.
    platform::Rect inset{rect.origin.x + padding_.left, rect.origin.y + padding_.top,
                         rect.size.width - (padding_.left + padding_.right),
                         rect.size.height - (padding_.top + padding_.bottom)};
    Label::drawTextInRect(inset);
}

platform::Size MivoBoundedLabel::intrinsicContentSize() const {
    platform::Size size = Label::intrinsicContentSize();
    return platform::Size{size.width + padding_.left + padding_.right, size.height + padding_.top + padding_.bottom};
}

}  // namespace velotra
