/*
 * Writes a JSON object as compact text, and writes anything other than an object as "{}".
 */
#include <velotra/core/Utils/VLTDictionaryJSON.h>

namespace velotra {

std::string jsonStringify(const Json& dictionary) {
    if (!dictionary.is_object()) return "{}";
    // An indent of -1 gives single-line output; the replace handler writes U+FFFD where bytes are
    // not valid UTF-8.
    return dictionary.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace velotra
