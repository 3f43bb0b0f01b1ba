/*
 * Builds a read-only category from a JSON dictionary, reading "id", "name", "translation" and
 * "icon_url" as optional text.
 */
#include <velotra/core/Models/VLTCategory.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

VLTCategory::VLTCategory(const Json& d)
    : Id_(json::readString(d, "id")),
      name_(json::readString(d, "name")),
      translation_(json::readString(d, "translation")),
      iconUrl_(json::readString(d, "icon_url")) {}

}  // namespace velotra
