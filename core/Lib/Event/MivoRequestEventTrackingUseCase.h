#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/MivoEvent.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Foundation/Error.h>

#include <functional>
#include <memory>

namespace velotra {

/// Reports a campaign event by calling every one of its tracking URLs.
class VELOTRA_EXPORT MivoRequestEventTrackingUseCase {
public:
    using SuccessCallback = std::function<void()>;
    using FailureCallback = std::function<void(const platform::Error& error)>;

    /// `init`: on its own new request without base URL.
    MivoRequestEventTrackingUseCase();
    /// `initWithVLTRequest:`
    explicit MivoRequestEventTrackingUseCase(std::shared_ptr<VLTRequest> request);

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

    /// `executeWithEvent:onSuccess:onFailure:` - GETs every tracking URL of the
    /// event at once, each as a whole URL with the default parameters, 5 s
    /// (logging "event request <url>", then "event success <url>" or "event
    /// failure <url>"). When all have answered ("notify" is logged), onSuccess
    /// runs if every call succeeded, else onFailure once with an error of empty
    /// domain and code 0. An event without tracking URLs succeeds on a later
    /// turn of the main queue; a null event fails the same way as a failed call.
    /// Outcomes run on the main queue, never inside the call.
    void execute(const std::shared_ptr<MivoEvent>& event, SuccessCallback onSuccess, FailureCallback onFailure) const;

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
