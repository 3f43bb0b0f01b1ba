#include <velotra/platform/UI/StoreProductViewController.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#include <mutex>

namespace velotra::platform {
namespace {

struct LoadFailureSetting {
    std::mutex mutex;
    std::optional<Error> failure;
};

LoadFailureSetting& loadFailureSetting() {
    static LoadFailureSetting* setting = new LoadFailureSetting;  // lives for the process
    return *setting;
}

}  // namespace

void StoreProductViewControllerDelegate::productViewControllerDidFinish(
    const std::shared_ptr<StoreProductViewController>&) {}

void StoreProductViewController::setLoadFailure(std::optional<Error> error) {
    auto& setting = loadFailureSetting();
    std::lock_guard lock(setting.mutex);
    setting.failure = std::move(error);
}

void StoreProductViewController::loadProduct(StoreProductParameters parameters, LoadCompletion completion) {
    std::optional<Error> failure;
    {
        auto& setting = loadFailureSetting();
        std::lock_guard lock(setting.mutex);
        failure = setting.failure;
    }
    if (!failure && parameters.count(store_product_parameter::kITunesItemIdentifier) == 0) {
        failure = Error(store_product_error::kDomain, store_product_error::kUnknownProduct,
                        "The parameters name no product");
    }
    parameters_ = std::move(parameters);
    state_ = LoadState::Loading;
    error_.reset();
    const std::uint64_t generation = ++loadGeneration_;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    RunLoop::main().post([weakSelf, generation, failure, completion = std::move(completion)] {
        if (auto self = std::static_pointer_cast<StoreProductViewController>(weakSelf.lock())) {
            if (self->loadGeneration_ == generation) {
                self->state_ = failure ? LoadState::Failed : LoadState::Loaded;
                self->error_ = failure;
            }
        }
        if (completion) completion(!failure, failure);
    });
}

void StoreProductViewController::finish() {
    auto self = std::static_pointer_cast<StoreProductViewController>(weak_from_this().lock());
    if (presentingViewController()) dismiss(true);
    if (auto delegate = delegate_.lock()) delegate->productViewControllerDidFinish(self);
}

}  // namespace velotra::platform
