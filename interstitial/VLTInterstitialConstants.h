#pragma once

#include <cstdint>

namespace velotra {

/// The spacing between the bottom sheet's cards, in points.
inline constexpr double VLTBottomSheetCellSpacing = 12.0;
/// The tag of the ad holder inside a bottom-sheet cell.
inline constexpr std::int64_t VLTBottomSheetCellAdViewTag = 2222;
/// The reuse identifier of the bottom sheet's cells.
inline constexpr const char* VLTBottomSheetCellReuseIdentifier = "BottomSheetCell";

}  // namespace velotra
