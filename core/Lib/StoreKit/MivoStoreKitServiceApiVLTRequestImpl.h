#pragma once

#include <velotra/core/Lib/StoreKit/MivoStoreKitServiceApi.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>
#include <string>

namespace velotra {

/// The store-product service over a request without base URL: GETs the
/// store-product URL itself.
class MivoStoreKitServiceApiVLTRequestImpl : public MivoStoreKitServiceApi {
public:
    /// Domain, code and message of the failure for a reply that is not a JSON object.
    static constexpr const char* kInvalidResponseDomain = "MivoStoreKitUseCase";
    static constexpr const char* kInvalidResponseMessage = "INVALID RESPONSE";

    MivoStoreKitServiceApiVLTRequestImpl() = delete;
    /// `initWithVLTRequest:`: switches the request's default parameters off
    /// (its default headers still go out).
    explicit MivoStoreKitServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request);

    /// `getStoreKitProductWithURL:`: GET of the URL with no parameters (5 s).
    /// A JSON object reply becomes the product (sent, then completed); any
    /// other reply fails with kInvalidResponseDomain, code 0,
    /// kInvalidResponseMessage; a failed request fails with the VLTError's raw
    /// error (its stream error when it has none). Outcomes on the main queue.
    platform::Signal<std::shared_ptr<MivoStoreKitProduct>> getStoreKitProduct(const std::string& url) override;

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
