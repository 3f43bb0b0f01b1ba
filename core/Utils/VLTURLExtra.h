#pragma once

#include <velotra/platform/Foundation/URL.h>

#include <optional>
#include <string>

namespace velotra {

/// Scheme tests on URLs: exact scheme names, compared ignoring case. No state;
/// any thread.

/// `isFileScheme`: file or data.
bool VLTURLIsFileScheme(const platform::URL& url);
/// `isHttpScheme`: http or https.
bool VLTURLIsHttpScheme(const platform::URL& url);
/// `isDeepLinkScheme`: a scheme that is neither of those (an app's link).
bool VLTURLIsDeepLinkScheme(const platform::URL& url);
/// The kit's own scheme ("kestrad"): links the kit answers itself, which
/// are never handed to the system.
bool VLTURLIsKitScheme(const platform::URL& url);
/// `getAuthority`: user information, host and port as written; none without an authority.
std::optional<std::string> VLTURLGetAuthority(const platform::URL& url);

}  // namespace velotra
