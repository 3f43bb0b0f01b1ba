#pragma once

#include <functional>
#include <optional>
#include <string>

namespace velotra {

/// Where the request layer reads the auth token from. The session layer binds
/// it to the auth manager's getAuthToken; until then there is no token.
using VLTAuthTokenSourceFunction = std::function<std::optional<std::string>()>;

/// Installs the source (an empty function removes it). Thread-safe.
void VLTSetAuthTokenSource(VLTAuthTokenSourceFunction source);

/// The current token: the source's answer, nil without a source. Called on the
/// thread that builds a request's headers; the source must be thread-safe.
/// An exception from the source counts as no token.
std::optional<std::string> VLTCurrentAuthToken();

}  // namespace velotra
