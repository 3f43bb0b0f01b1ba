#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Web/UserContentController.h>

#include <memory>

namespace velotra::platform {

/// The configuration a web view is made with: a default one holds an empty
/// user content controller.
class VELOTRAPLATFORM_EXPORT WebViewConfiguration {
public:
    WebViewConfiguration();
    const std::shared_ptr<UserContentController>& userContentController() const { return userContentController_; }
    /// A null controller is replaced by an empty one.
    void setUserContentController(std::shared_ptr<UserContentController> controller);

private:
    std::shared_ptr<UserContentController> userContentController_;
};

}  // namespace velotra::platform
