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
    /// The code of a reply that lacks the value asked for.
    static constexpr std::int64_t kIncompleteReplyErrorCode = 1;

    /// `initWithVLTRequest:`: switches the request's default parameters off.
    explicit MivoPointServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request);

    /// The reply's "amount" as a signed 64-bit integer (a number or numeric
    /// text); a reply without one fails (kIncompleteReplyErrorCode).
    platform::Signal<std::int64_t> getBalance() override;
    /// The reply object as a MivoPointAppConfig.
    platform::Signal<MivoPointAppConfig> getAppConfig() override;

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
