/*
 * Decides whether a downward drag arms a close: the first movement must be mostly downward, and
 * any page under it must sit at its smallest offset.
 */
#include <velotra/platform/UI/CloseByDrag.h>

#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ScrollView.h>

namespace velotra::platform {

bool CloseByDrag::arms(Point firstMovement, const ScrollView* page) {
    return PanGestureRecognizer::isMostlyDownward(firstMovement) && (!page || isAtTop(*page));
}

bool CloseByDrag::isAtTop(const ScrollView& page) {
    return page.contentOffset().y <= page.minimumContentOffset().y;
}

}  // namespace velotra::platform
