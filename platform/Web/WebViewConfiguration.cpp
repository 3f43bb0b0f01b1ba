/*
 * Keeps a configuration's user content controller from ever being null: the constructor makes an
 * empty one, and the setter puts an empty one in place of null.
 */
#include <velotra/platform/Web/WebViewConfiguration.h>

namespace velotra::platform {

WebViewConfiguration::WebViewConfiguration() : userContentController_(std::make_shared<UserContentController>()) {}

void WebViewConfiguration::setUserContentController(std::shared_ptr<UserContentController> controller) {
    userContentController_ = controller ? std::move(controller) : std::make_shared<UserContentController>();
}

}  // namespace velotra::platform
