/*
 * Measures how deeply JSON containers nest, using an explicit stack of (value, depth) pairs.
 */
#include <velotra/platform/Foundation/Json.h>

#include <utility>
#include <vector>

namespace velotra::platform {

bool nestsDeeperThan(const Json& value, std::size_t limit) {
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [v, depth] = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        // Depth counts the containers entered so far. For [[1]] the inner array reaches 1 + 1 = 2,
        // so a limit of 1 answers true there.
        if (depth + 1 > limit) return true;
        for (const Json& child : *v)
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

}  // namespace velotra::platform
