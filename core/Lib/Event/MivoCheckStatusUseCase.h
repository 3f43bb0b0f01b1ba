#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <memory>
#include <string>

namespace velotra {

/// Calls a server-given status URL (conversion and click-state checks) and
/// answers whether the server confirmed it.
class VELOTRA_EXPORT MivoCheckStatusUseCase {
public:
    /// Domain and message of the failure for a reply without a true "result".
    static constexpr const char* kErrorDomain = "MivoCheckStatusUseCase";
    static constexpr const char* kInvalidResponseMessage = "INVALID RESPONSE";

    MivoCheckStatusUseCase() = delete;
    /// `initWithVLTRequest:` (a null request means a new one without base URL).
    explicit MivoCheckStatusUseCase(std::shared_ptr<VLTRequest> request);

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

    /// `executeWithUrl:` - GETs the URL as a whole URL with the default
    /// parameters, 5 s; the call starts before this returns. The signal
    /// completes (no value) when the reply's "result" is true; any other reply
    /// fails it with kErrorDomain, code 0, user info {"message": "INVALID
    /// RESPONSE"}; a failed request fails it with the request's platform
    /// error. It settles on the main queue and replays its outcome to later
    /// subscribers.
    platform::Completable execute(const std::string& url) const;

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
