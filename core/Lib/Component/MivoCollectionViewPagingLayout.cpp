/*
 * Changes where a scroll stops so that the centre of the nearest item sits in the middle of the
 * view's width. It does this by shifting the proposed x by the smallest signed distance from an
 * item's centre to the middle.
 */
#include <velotra/core/Lib/Component/MivoCollectionViewPagingLayout.h>

#include <velotra/platform/UI/CollectionView.h>

#include <cmath>
#include <optional>

namespace velotra {

platform::Point MivoCollectionViewPagingLayout::targetContentOffset(platform::Point proposed, platform::Point) const {
    auto collectionView = this->collectionView();
    if (!collectionView) return proposed;
    platform::Size size = collectionView->bounds().size;
    double targetCentre = proposed.x + size.width / 2;

    std::optional<double> nearest;
    for (const auto& attributes : attributesForElementsInRect(platform::Rect{proposed.x, 0, size.width, size.height})) {
        // The truncated centre 463 against a middle of 387.5 gives 75.5. The strict `<` keeps the
        // first item found when distances tie.
        double distance = std::trunc(attributes.center().x) - targetCentre;
        if (!nearest || std::fabs(distance) < std::fabs(*nearest)) nearest = distance;
    }
    // No item in the visible rectangle leaves the proposal as it was.
    if (!nearest) return proposed;
    return platform::Point{proposed.x + *nearest, proposed.y};
}

}  // namespace velotra
