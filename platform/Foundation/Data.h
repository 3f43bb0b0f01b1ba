#pragma once

#include <cstdint>
#include <vector>

namespace velotra::platform {

/// A run of bytes (the system's data object): key-value store values,
/// archives, digests.
using Data = std::vector<std::uint8_t>;

}  // namespace velotra::platform
