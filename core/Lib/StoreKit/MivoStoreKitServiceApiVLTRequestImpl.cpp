/*
 * Fetches a product by sending a GET to the ad's store-product URL through a VLTRequest, and turns
 * the JSON reply into a signal of one product or a failure.
 */
#include <velotra/core/Lib/StoreKit/MivoStoreKitServiceApiVLTRequestImpl.h>

namespace velotra {

MivoStoreKitServiceApiVLTRequestImpl::MivoStoreKitServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {
    // A null request is kept as it is; every fetch then fails at once.
    if (request_) request_->setIgnoreDefaultParams(true);
}

platform::Signal<std::shared_ptr<MivoStoreKitProduct>> MivoStoreKitServiceApiVLTRequestImpl::getStoreKitProduct(
    const std::string& url) {
    platform::Signal<std::shared_ptr<MivoStoreKitProduct>> signal;
    if (!request_) {
        signal.fail(platform::Error(kInvalidResponseDomain, 0, "no request"));
        return signal;
    }
    request_->get(
        url, Json::object(),
        [signal](const Json& reply) {
            // A reply that is valid JSON but not an object, such as an array, fails with the
            // invalid-response error.
            if (!reply.is_object()) {
                signal.fail(platform::Error(kInvalidResponseDomain, 0, kInvalidResponseMessage));
                return;
            }
            signal.sendValue(MivoStoreKitProduct::productWithDictionary(reply));
        },
        [signal](const VLTError& error) { signal.fail(error.rawError().value_or(error.streamError())); });
    return signal;
}

}  // namespace velotra
