/*
 * Turns the hidden paging view's offset into the page indicator's page, rounding to the nearest
 * page and clamping to the ads.
 */
#include <velotra/interstitial/ViewController/VLTBottomSheetPaging.h>

#include <velotra/core/Utils/VLTJson.h>

#include <algorithm>

namespace velotra {

std::int64_t VLTBottomSheetPaging::currentPage(double offsetX, double boundsWidth, std::int64_t current,
                                               std::size_t count) {
    const auto width = json::saturatingCast<std::int64_t>(boundsWidth);
    // A width under 1, including NaN, keeps the current page.
    if (width == 0) return current;
    const auto position = json::saturatingCast<std::int64_t>(offsetX + boundsWidth / 2);
    const std::int64_t last = count == 0 ? 0 : static_cast<std::int64_t>(count) - 1;
    // Offset 170, width 339: 339.5 made whole, over 339, is page 1.
    return std::clamp<std::int64_t>(position / width, 0, last);
}

}  // namespace velotra
