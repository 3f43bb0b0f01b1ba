#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApi.h>
#include <velotra/core/Network/VLTRequestHeaderDelegate.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velotra {

class VLTRequest;

/// The upload client of the analytics module, on a request object whose base
/// URL the host points at its analytics event service. It supplies the
/// "x-api-key" header of its uploads to that request object.
///
/// The request object holds only the key's holder, not this client, so the
/// two do not keep each other alive.
class VELOTRA_EXPORT MivoInsightServiceApiVLTRequestImpl : public MivoInsightServiceApi,
                                                           public VLTRequestHeaderDelegate {
public:
    /// initWithVLTRequest: keeps the request and registers the key supplier on it.
    explicit MivoInsightServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request);

    /// POSTs the body as JSON to the path "<appId>" with the key as "x-api-key".
    /// Fails at once, sending nothing, with the error domain "Can't find apikey."
    /// without a key, or "Invalid apikey." for a key holding CR, LF or NUL. A
    /// reply that is not a JSON object fails; a request failure fails with the
    /// platform error under the VLTError.
    platform::Signal<MivoInsightSaveEventResponse> saveEvents(const MivoInsightSaveEventRequest& request,
                                                              const std::optional<std::string>& apiKey) override;

    /// getHeader: {"x-api-key": the current key}, empty while no key is known.
    VLTHttpHeaders getHeader() override;

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

private:
    struct KeyHolder;
    class HeaderSupplier;

    std::shared_ptr<VLTRequest> request_;
    std::shared_ptr<KeyHolder> key_;
};

}  // namespace velotra
