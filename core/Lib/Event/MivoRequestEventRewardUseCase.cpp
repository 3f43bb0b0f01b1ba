/*
 * Chains event tracking and the reward status check. Tracking runs first, and only when it
 * succeeds does the continuation fire onRequested and then check the reward taken from the event
 * at call time. A tracking failure goes straight to onFailure.
 */
#include <velotra/core/Lib/Event/MivoRequestEventRewardUseCase.h>

namespace velotra {

MivoRequestEventRewardUseCase::MivoRequestEventRewardUseCase(
    std::shared_ptr<MivoRequestEventTrackingUseCase> requestEventTrackingUseCase,
    std::shared_ptr<MivoCheckRewardStatusUseCase> checkRewardStatusUseCase)
    : requestEventTrackingUseCase_(requestEventTrackingUseCase
                                       ? std::move(requestEventTrackingUseCase)
                                       : std::make_shared<MivoRequestEventTrackingUseCase>()),
      checkRewardStatusUseCase_(checkRewardStatusUseCase ? std::move(checkRewardStatusUseCase)
                                                         : std::make_shared<MivoCheckRewardStatusUseCase>()) {}

void MivoRequestEventRewardUseCase::execute(const std::shared_ptr<MivoEvent>& event, Callback onRequested,
                                            Callback onSuccess, FailureCallback onFailure) {
    // When this object is not owned by a shared_ptr, weak_from_this is empty and the chain always
    // stops after tracking.
    std::weak_ptr<MivoRequestEventRewardUseCase> weakSelf = weak_from_this();
    // A null event gives a null reward, but tracking then fails, so the check is never reached
    // with it.
    auto reward = event ? event->reward() : nullptr;
    requestEventTrackingUseCase_->execute(
        event,
        [weakSelf, reward, onRequested = std::move(onRequested), onSuccess, onFailure] {
            auto self = weakSelf.lock();
            // The use case was destroyed while tracking ran, so no callback fires and no check is
            // sent.
            if (!self) return;
            if (onRequested) onRequested();
            self->checkRewardStatusUseCase_->execute(reward, onSuccess, onFailure);
        },
        [onFailure](const platform::Error& error) {
            if (onFailure) onFailure(error);
        });
}

}  // namespace velotra
