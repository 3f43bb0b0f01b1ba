#pragma once

#include <VelotraExport.h>

#include "platform/Foundation/URL.h"

#include <optional>
#include <string>

namespace velotra {

/// Scheme tests on URLs: exact scheme names, compared ignoring case. No state;
/// any thread.

/// `isFileScheme`: file or data.
VELOTRA_EXPORT bool VLTURLIsFileScheme(const platform::URL& url);
/// `isHttpScheme`: http or https.
VELOTRA_EXPORT bool VLTURLIsHttpScheme(const platform::URL& url);
/// `isDeepLinkScheme`: a scheme that is neither of those (an app's link).
VELOTRA_EXPORT bool VLTURLIsDeepLinkScheme(const platform::URL& url);
/// `getAuthority`: user information, host and port as written; none without an authority.
VELOTRA_EXPORT std::optional<std::string> VLTURLGetAuthority(const platform::URL& url);

}  // namespace velotra
