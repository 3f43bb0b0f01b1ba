/*
 * Keeps a configuration's name-to-handler table and routes each posted script message to the
 * handler registered under its name.
 */
#include <velotra/platform/Web/UserContentController.h>

#include <velotra/platform/Foundation/Log.h>

namespace velotra::platform {

bool UserContentController::addScriptMessageHandler(const std::shared_ptr<ScriptMessageHandler>& handler,
                                                    const std::string& name) {
    if (!handler || name.empty()) {
        log::write("Refused a script message handler without a handler or a name");
        return false;
    }
    // A duplicate name is refused rather than replacing the handler already there, which stays.
    if (handlers_.count(name)) {
        log::write("Refused a second script message handler for one name");
        return false;
    }
    handlers_.emplace(name, handler);
    return true;
}

void UserContentController::removeScriptMessageHandler(const std::string& name) {
    // Erasing a name that has no handler does nothing.
    handlers_.erase(name);
}

void UserContentController::removeAllScriptMessageHandlers() {
    handlers_.clear();
}

std::shared_ptr<ScriptMessageHandler> UserContentController::handler(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : it->second;
}

std::vector<std::string> UserContentController::handlerNames() const {
    std::vector<std::string> names;
    // Names come out in std::map order, sorted ascending.
    for (const auto& [name, handler] : handlers_) names.push_back(name);
    return names;
}

bool UserContentController::deliver(const ScriptMessage& message) {
    // The strong copy keeps the handler alive even if it removes itself during its own callback.
    auto target = handler(message.name);
    if (!target) return false;
    target->didReceiveScriptMessage(*this, message);
    return true;
}

}  // namespace velotra::platform
