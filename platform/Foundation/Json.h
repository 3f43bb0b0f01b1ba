#pragma once

#include <nlohmann/json.hpp>

namespace velotra {

/// JSON values and dictionaries throughout the kit and its platform layer.
using Json = nlohmann::json;

}  // namespace velotra
