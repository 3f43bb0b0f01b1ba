/*
 * The base layout's destructor, and a drag target that keeps the proposed offset.
 */
#include <velotra/platform/UI/CollectionViewLayout.h>

namespace velotra::platform {

CollectionViewLayout::~CollectionViewLayout() = default;

Point CollectionViewLayout::targetContentOffset(Point proposed, Point) const {
    return proposed;
}

}  // namespace velotra::platform
