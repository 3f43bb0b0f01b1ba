#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velotra {

// What the request layer needs from the layers above it, read through hooks
// that those layers fill, like the auth token (VLTAuthTokenSource.h): the
// facade binds the app id when a configuration is set, the provider binds the
// service origins when it is made. An empty hook means "none": no app id, no
// origin of the kit's own (so no credentials go anywhere).

/// Answers the configured app id, or nil before the host configures the kit.
using VLTAppIdSourceFunction = std::function<std::optional<std::string>()>;

/// Installs the app-id source (an empty function removes it). Thread-safe.
void VLTSetAppIdSource(VLTAppIdSourceFunction source);

/// The current app id: the source's answer, nil without a source. An exception
/// from the source counts as nil.
std::optional<std::string> VLTCurrentAppId();

/// Answers whether a normalised origin ("scheme://host:port", as
/// http::originOf gives it) is one of the kit's service origins in use.
using VLTServiceOriginCheckFunction = std::function<bool(const std::string& origin)>;

/// Installs the origin check (an empty function removes it). Thread-safe.
void VLTSetServiceOriginCheck(VLTServiceOriginCheckFunction check);

/// Whether `url` is an http(s) URL on one of the kit's service origins in use:
/// false for anything else, without a check installed, or when the check throws.
bool VLTIsServiceUrl(std::string_view url);

}  // namespace velotra
