#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Web/Navigation.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace velotra::platform {

class WebView;

/// A message a page posted to a script message handler: the handler's name,
/// the body (a JSON value), and the frame that posted it with its origin.
/// A body nested deeper than kMaxDepth levels is dropped with a log line
/// before it is copied.
struct VELOTRAPLATFORM_EXPORT ScriptMessage {
    /// The deepest nesting of a body that reaches a handler.
    static constexpr std::size_t kMaxDepth = 512;

    std::string name;
    nlohmann::json body;
    FrameInfo frameInfo;
    /// The web view whose page posted it.
    std::weak_ptr<WebView> webView;
};

class UserContentController;

/// Receives the messages posted under the names it was added for.
class VELOTRAPLATFORM_EXPORT ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    /// userContentController:didReceiveScriptMessage:
    virtual void didReceiveScriptMessage(UserContentController& controller, const ScriptMessage& message) = 0;
};

}  // namespace velotra::platform
