#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Insight/Network/QuorelleServiceApi.h>

#include <memory>

namespace velotra {

class VLTRequest;

/// The screen-service client of the analytics module, on a request object whose
/// base URL the host points at its screen service.
class VELOTRA_EXPORT QuorelleServiceApiVLTRequestImpl : public QuorelleServiceApi {
public:
    /// initWithVLTRequest:
    explicit QuorelleServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request);

    /// POST "init_sdk/" (form) with "unit_id". Delivers the reply object; a reply
    /// that is not a JSON object fails, and a request failure fails with the
    /// platform error under the VLTError.
    platform::Signal<Json> initializeSdk(const std::string& unitId) override;

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
