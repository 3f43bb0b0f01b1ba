#pragma once

#include <velotra/core/Utils/VLTJson.h>

#include <string>

namespace velotra {

/// `jsonStringify`: a dictionary as compact JSON text (UTF-8). Always an
/// object's text: an empty dictionary, and anything that is not a dictionary,
/// give "{}". Text that is not valid UTF-8 is written with U+FFFD in place of
/// the bad bytes rather than failing.
std::string jsonStringify(const Json& dictionary);

}  // namespace velotra
