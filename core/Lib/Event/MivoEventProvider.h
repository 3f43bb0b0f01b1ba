#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Event/MivoCheckRewardStatusUseCase.h>
#include <velotra/core/Lib/Event/MivoRequestEventRewardUseCase.h>
#include <velotra/core/Lib/Event/MivoRequestEventTrackingUseCase.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>

namespace velotra {

/// Builds the event use cases once and hands out the chained one. The core
/// provider keeps one for the process, on one request without base URL.
class VELOTRA_EXPORT MivoEventProvider {
public:
    /// `init`: the tracking and status-check use cases each on their own request.
    MivoEventProvider();
    /// `initWithVLTRequest:`: both on the given request (a null one: as `init`).
    explicit MivoEventProvider(std::shared_ptr<VLTRequest> request);

    const std::shared_ptr<MivoRequestEventTrackingUseCase>& requestEventTrackingUseCase() const {
        return requestEventTrackingUseCase_;
    }
    const std::shared_ptr<MivoCheckRewardStatusUseCase>& checkRewardStatusUseCase() const {
        return checkRewardStatusUseCase_;
    }
    /// `getMivoRequestEventRewardUseCase`: the same object on every call.
    const std::shared_ptr<MivoRequestEventRewardUseCase>& getMivoRequestEventRewardUseCase() const { return useCase_; }

private:
    std::shared_ptr<MivoRequestEventTrackingUseCase> requestEventTrackingUseCase_;
    std::shared_ptr<MivoCheckRewardStatusUseCase> checkRewardStatusUseCase_;
    std::shared_ptr<MivoRequestEventRewardUseCase> useCase_;
};

}  // namespace velotra
