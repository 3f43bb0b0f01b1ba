// The facade's screens: the points dialog and the inquiry page.
#include <velotra/core/Velotra.h>

#include <velotra/core/BridgePoint/VLTBridgePointViewController.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Inquiry/VLTInquiryHandler.h>
#include <velotra/core/Lib/Point/MivoPointProvider.h>
#include <velotra/core/Utils/VLTLog.h>

#include <exception>

namespace velotra {

namespace {
// The kit's point use case, handed to the points dialog when it is made.
std::shared_ptr<MivoPointUseCase> kitPointUseCase() {
    try {
        if (auto points = VelotraInternal::sharedInstance()->provider()->pointProvider())
            return points->getPointUseCase();
    } catch (const std::exception& e) {
        VLTLog(std::string("Points dialog: no point use case: ") + e.what());
    }
    return nullptr;
}
}  // namespace

void Velotra::showCurrentPointDialog(const std::shared_ptr<platform::ViewController>& viewController) {
    showCurrentPointDialog(viewController, nullptr);
}

void Velotra::showCurrentPointDialog(const std::shared_ptr<platform::ViewController>& viewController,
                                     const std::shared_ptr<VLTBridgePointConfig>& config) {
    VLTBridgePointViewController::presentOnViewController(viewController, config, kitPointUseCase());
}

void Velotra::showInquiryPage(const std::shared_ptr<platform::ViewController>&) {
    VLTInquiryHandler(VelotraInternal::hostFacts()).openInBrowser();
}

}  // namespace velotra
