#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Event/MivoCheckRewardStatusUseCase.h>
#include <velotra/core/Lib/Event/MivoRequestEventTrackingUseCase.h>
#include <velotra/core/Models/MivoEvent.h>

#include <functional>
#include <memory>

namespace velotra {

/// Reports a campaign event and then checks its reward: the event's tracking
/// calls first, the reward's status check only when all of them succeeded.
class VELOTRA_EXPORT MivoRequestEventRewardUseCase
    : public std::enable_shared_from_this<MivoRequestEventRewardUseCase> {
public:
    using Callback = std::function<void()>;
    using FailureCallback = std::function<void(const platform::Error& error)>;

    /// `initWithRequestEventTrackingUseCase:checkRewardStatusUseCase:` (null
    /// parts are made on their own requests).
    MivoRequestEventRewardUseCase(std::shared_ptr<MivoRequestEventTrackingUseCase> requestEventTrackingUseCase,
                                  std::shared_ptr<MivoCheckRewardStatusUseCase> checkRewardStatusUseCase);

    const std::shared_ptr<MivoRequestEventTrackingUseCase>& requestEventTrackingUseCase() const {
        return requestEventTrackingUseCase_;
    }
    const std::shared_ptr<MivoCheckRewardStatusUseCase>& checkRewardStatusUseCase() const {
        return checkRewardStatusUseCase_;
    }

    /// `executeWithEvent:onRequested:onSuccess:onFailure:` - runs the event
    /// tracking; when it succeeds, calls onRequested and then the status check
    /// of the event's reward, which ends in onSuccess or onFailure; when it
    /// fails, onFailure gets the tracking's error and no check is sent. The
    /// continuation holds this use case weakly: when it is gone by then, the
    /// chain ends quietly. Every callback is optional; all run on the main queue.
    void execute(const std::shared_ptr<MivoEvent>& event, Callback onRequested, Callback onSuccess,
                 FailureCallback onFailure);

private:
    std::shared_ptr<MivoRequestEventTrackingUseCase> requestEventTrackingUseCase_;
    std::shared_ptr<MivoCheckRewardStatusUseCase> checkRewardStatusUseCase_;
};

}  // namespace velotra
