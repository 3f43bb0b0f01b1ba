/*
 * Runs a headless store product sheet. loadProduct decides the outcome at once: a forced test
 * failure, or an error when no item identifier is given. It then records the parameters, marks the
 * state Loading and posts the answer to the main run loop. A generation counter lets only the
 * newest load update state and error, while every completion still runs. finish dismisses the
 * sheet when presented, then tells the delegate.
 */
#include <velotra/platform/UI/StoreProductViewController.h>

#include <velotra/platform/RunLoop/MainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra::platform {

void StoreProductViewControllerDelegate::productViewControllerDidFinish(
    const std::shared_ptr<StoreProductViewController>&) {}

std::optional<Error>& StoreProductViewController::forcedLoadFailure() {
    static auto* failure = new std::optional<Error>();  // lives for the process
    return *failure;
}

void StoreProductViewController::loadProduct(StoreProductParameters parameters, LoadCompletion completion) {
    checkMainThread("StoreProductViewController::loadProduct");
    // Copied now, so changing the forced failure later doesn't alter this load.
    std::optional<Error> failure = forcedLoadFailure();
    if (!failure && parameters.count(store_product_parameter::kITunesItemIdentifier) == 0) {
        failure = Error(store_product_error::kDomain, store_product_error::kUnknownProduct,
                        "The parameters name no product");
    }
    parameters_ = std::move(parameters);
    state_ = LoadState::Loading;
    error_.reset();
    // After two loads the generation is 2, so the first load's posted task leaves state alone but
    // still calls its own completion.
    const std::uint64_t generation = ++loadGeneration_;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    RunLoop::main().post([weakSelf, generation, failure, completion = std::move(completion)] {
        if (auto self = std::static_pointer_cast<StoreProductViewController>(weakSelf.lock())) {
            if (self->loadGeneration_ == generation) {
                self->state_ = failure ? LoadState::Failed : LoadState::Loaded;
                self->error_ = failure;
            }
        }
        // Runs even when the controller is gone.
        if (completion) completion(!failure, failure);
    });
}

void StoreProductViewController::finish() {
    checkMainThread("StoreProductViewController::finish");
    // A strong reference keeps the controller alive through dismiss, so the delegate still
    // receives it.
    auto self = std::static_pointer_cast<StoreProductViewController>(weak_from_this().lock());
    if (presentingViewController()) dismiss(true);
    if (auto delegate = delegate_.lock()) delegate->productViewControllerDidFinish(self);
}

}  // namespace velotra::platform
