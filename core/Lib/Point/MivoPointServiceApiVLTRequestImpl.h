#pragma once

#include <velotra/core/Lib/Point/MivoPointServiceApi.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>

namespace velotra {

/// The point service over a VLTRequest on the point service base address:
/// GET "balance" and GET "app-config", without parameters (the default
/// parameters are switched off; the default headers, with the bearer token,
/// are sent). Each operation sends its GET at once; its signal fails with the
/// raw platform error of the request layer's VLTError.
class MivoPointServiceApiVLTRequestImpl : public MivoPointServiceApi {
public:
    static constexpr const char* kErrorDomain = "MivoPointServiceApi";

    /// `initWithVLTRequest:`: switches the request's default parameters off.
    explicit MivoPointServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request);

    /// The reply's "amount" as a signed 32-bit integer (0 when absent).
    platform::Signal<std::int32_t> getBalance() override;
    /// The reply object as a MivoPointAppConfig.
    platform::Signal<MivoPointAppConfig> getAppConfig() override;

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
