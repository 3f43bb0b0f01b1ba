#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Web/URLRequest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velotra::platform {

/// Errors a web view reports of its own (beside the URL-loading errors of
/// url_error).
namespace web_error {
inline constexpr const char* kDomain = "VelotraWebKitErrorDomain";
/// The response policy cancelled the load.
inline constexpr std::int64_t kFrameLoadInterruptedByPolicyChange = 102;
/// The engine runs no page scripts.
inline constexpr std::int64_t kJavaScriptNotRun = 4;
}  // namespace web_error

/// The origin of a frame: scheme, host and port. Port 0 stands for the
/// scheme's default port.
struct VELOTRAPLATFORM_EXPORT SecurityOrigin {
    std::string scheme;
    std::string host;
    int port = 0;
    friend bool operator==(const SecurityOrigin&, const SecurityOrigin&) = default;
};

/// A frame of a page: the main frame or a sub-frame, with its origin.
struct VELOTRAPLATFORM_EXPORT FrameInfo {
    bool isMainFrame = true;
    SecurityOrigin securityOrigin;
};

/// What started a navigation.
enum class NavigationType {
    LinkActivated = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    /// A load the host asked for, a script navigation or a server redirect.
    Other = -1,
};

/// A navigation the web view is about to make: the request, what started it,
/// the frame it targets (none: a new window) and the frame whose page started
/// it, with that page's origin (none: the host's own load, or a server's
/// redirect hop). A sub-frame can target the main frame ("top.location"):
/// who asked is the source frame, not the target.
struct VELOTRAPLATFORM_EXPORT NavigationAction {
    URLRequest request;
    NavigationType navigationType = NavigationType::Other;
    std::optional<FrameInfo> targetFrame = FrameInfo{};
    std::optional<FrameInfo> sourceFrame;
};

/// A main-frame reply about to be shown.
struct VELOTRAPLATFORM_EXPORT NavigationResponse {
    URLResponse response;
    bool isForMainFrame = true;
};

enum class NavigationActionPolicy { Cancel = 0, Allow = 1 };
enum class NavigationResponsePolicy { Cancel = 0, Allow = 1 };

/// One main-frame navigation, from its start to its finish or failure. The
/// request follows the redirects the policy allowed.
struct VELOTRAPLATFORM_EXPORT Navigation {
    std::uint64_t identifier = 0;
    URLRequest request;
};

/// A server's request for credentials or for trust in its certificate.
struct VELOTRAPLATFORM_EXPORT AuthenticationChallenge {
    std::string host;
    int port = 0;
    /// "ServerTrust", "HTTPBasic", ...
    std::string authenticationMethod;
};

enum class AuthChallengeDisposition {
    UseCredential = 0,
    PerformDefaultHandling = 1,
    CancelAuthenticationChallenge = 2,
    RejectProtectionSpace = 3,
};

/// Features a page asked of a new window (recorded, not used).
struct VELOTRAPLATFORM_EXPORT WindowFeatures {
    std::optional<double> width;
    std::optional<double> height;
};

}  // namespace velotra::platform
