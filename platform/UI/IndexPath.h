#pragma once

#include <compare>

namespace velotra::platform {

/// A section and a row (or item) within it.
struct IndexPath {
    int section = 0;
    int row = 0;
    int item() const { return row; }
    static IndexPath make(int row, int section) { return IndexPath{section, row}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace velotra::platform
