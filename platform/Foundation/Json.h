#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <nlohmann/json.hpp>

#include <cstddef>

namespace velotra {

/// JSON values and dictionaries throughout the kit and its platform layer.
using Json = nlohmann::json;

namespace platform {

/// Whether `value` nests containers more than `limit` levels deep (a scalar is
/// 0 levels, `{}` and `[1]` are 1). Walks without recursion: copying,
/// comparing and printing a value recurse once per level, so values from
/// outside are measured with this before any of those.
VELOTRAPLATFORM_EXPORT bool nestsDeeperThan(const Json& value, std::size_t limit);

}  // namespace platform

}  // namespace velotra
