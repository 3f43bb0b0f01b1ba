#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Web/ScriptMessage.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velotra::platform {

/// The script message handlers of a web view's configuration, by name. A
/// handler is held strongly until it is removed (it should hold its web view
/// weakly). Main thread only.
class VELOTRAPLATFORM_EXPORT UserContentController {
public:
    /// addScriptMessageHandler:name: — a name that already has a handler, an
    /// empty name or a null handler is refused with a log line; answers whether
    /// the handler was added.
    bool addScriptMessageHandler(const std::shared_ptr<ScriptMessageHandler>& handler, const std::string& name);
    /// removeScriptMessageHandlerForName: the page's messages of that name reach no handler any more.
    void removeScriptMessageHandler(const std::string& name);
    void removeAllScriptMessageHandlers();

    /// The handler for `name`, else null.
    std::shared_ptr<ScriptMessageHandler> handler(const std::string& name) const;
    std::vector<std::string> handlerNames() const;

    /// Hands `message` to the handler of its name (held strongly during the
    /// call). A message under a name without a handler goes nowhere. Answers
    /// whether a handler took it.
    bool deliver(const ScriptMessage& message);

private:
    std::map<std::string, std::shared_ptr<ScriptMessageHandler>> handlers_;
};

}  // namespace velotra::platform
