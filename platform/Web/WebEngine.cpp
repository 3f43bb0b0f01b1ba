/*
 * Holds the process-wide engine factory and the base engine's forwarding calls. makeDefault reads
 * the factory under a mutex and falls back to HTTPWebEngine. The protected report calls pass each
 * engine event to its web view, which owns the navigation rules. When the web view is gone, they
 * answer any pending continuation themselves.
 */
#include <velotra/platform/Web/WebEngine.h>

#include <velotra/platform/Web/HTTPWebEngine.h>
#include <velotra/platform/Web/WebView.h>

#include <mutex>

namespace velotra::platform {

namespace {

struct FactorySlot {
    std::mutex mutex;
    WebEngine::Factory factory;
};

FactorySlot& factorySlot() {
    // Allocated once and never freed, so the slot outlives static destruction and stays usable
    // from any later call.
    static FactorySlot* slot = new FactorySlot;  // lives for the process
    return *slot;
}

}  // namespace

WebEngine::~WebEngine() = default;

std::shared_ptr<WebEngine> WebEngine::makeDefault() {
    Factory factory;
    {
        auto& slot = factorySlot();
        std::lock_guard lock(slot.mutex);
        // The factory is copied under the lock and called after the lock is released, so a factory
        // may itself call setDefaultFactory without deadlocking.
        factory = slot.factory;
    }
    if (factory) {
        // A factory that returns null falls back to the default engine, as if none were installed.
        if (auto engine = factory()) return engine;
    }
    return std::make_shared<HTTPWebEngine>();
}

void WebEngine::setDefaultFactory(Factory factory) {
    auto& slot = factorySlot();
    std::lock_guard lock(slot.mutex);
    slot.factory = std::move(factory);
}

// These hooks do nothing unless an engine overrides them.
void WebEngine::stopLoad(const std::shared_ptr<Navigation>&) {}
void WebEngine::loadSubframe(const URLRequest&) {}
void WebEngine::didDecidePolicy(const NavigationAction&, NavigationActionPolicy) {}

void WebEngine::navigate(const NavigationAction& action) {
    // A page navigation has no Navigation yet; decideAction makes one only for a main-frame
    // target.
    if (auto view = webView()) view->decideAction(action, nullptr);
}

void WebEngine::redirect(const std::shared_ptr<Navigation>& navigation, const URLRequest& request,
                         std::function<void(bool)> proceed) {
    if (auto view = webView()) {
        view->redirect(navigation, request, std::move(proceed));
    } else if (proceed) {
        proceed(false);
    }
}

void WebEngine::receiveResponse(const std::shared_ptr<Navigation>& navigation, const URLResponse& response,
                                std::function<void(bool)> proceed) {
    if (auto view = webView()) {
        view->receiveResponse(navigation, response, std::move(proceed));
    } else if (proceed) {
        proceed(false);
    }
}

void WebEngine::finish(const std::shared_ptr<Navigation>& navigation, const LoadedDocument& document) {
    if (auto view = webView()) view->finish(navigation, document);
}

void WebEngine::fail(const std::shared_ptr<Navigation>& navigation, const Error& error) {
    if (auto view = webView()) view->fail(navigation, error);
}

void WebEngine::setProgress(const std::shared_ptr<Navigation>& navigation, double progress) {
    if (auto view = webView()) view->setProgress(navigation, progress);
}

void WebEngine::challenge(const AuthenticationChallenge& challenge,
                          std::function<void(AuthChallengeDisposition)> completion) {
    if (auto view = webView()) {
        view->challenge(challenge, std::move(completion));
    } else if (completion) {
        completion(AuthChallengeDisposition::PerformDefaultHandling);
    }
}

void WebEngine::postScriptMessage(const std::string& name, const nlohmann::json& body, const FrameInfo& frame) {
    if (auto view = webView()) view->postScriptMessage(name, body, frame);
}

}  // namespace velotra::platform
