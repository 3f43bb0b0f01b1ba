/*
 * Builds a read-only channel from a JSON dictionary, reading "id", "name", "icon_url" and
 * "category" as optional text.
 */
#include <velotra/core/Models/VLTChannel.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

VLTChannel::VLTChannel(const Json& d)
    : Id_(json::readString(d, "id")),
      name_(json::readString(d, "name")),
      iconUrl_(json::readString(d, "icon_url")),
      category_(json::readString(d, "category")) {}

}  // namespace velotra
