// The facade's screens: the points dialog and the inquiry page.
#include <velotra/core/Velotra.h>

#include <velotra/core/BridgePoint/VLTBridgePointViewController.h>
#include <velotra/core/Inquiry/VLTInquiryHandler.h>

namespace velotra {

void Velotra::showCurrentPointDialog(const std::shared_ptr<platform::ViewController>& viewController) {
    showCurrentPointDialog(viewController, nullptr);
}

void Velotra::showCurrentPointDialog(const std::shared_ptr<platform::ViewController>& viewController,
                                     const std::shared_ptr<VLTBridgePointConfig>& config) {
    VLTBridgePointViewController::presentOnViewController(viewController, config);
}

void Velotra::showInquiryPage(const std::shared_ptr<platform::ViewController>&) {
    VLTInquiryHandler().openInBrowser();
}

}  // namespace velotra
