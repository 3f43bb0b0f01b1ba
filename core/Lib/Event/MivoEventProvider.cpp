/*
 * Builds the tracking and reward-status use cases and wires both into one chained reward use case
 * that shares those same instances. The default constructor gives each part its own request
 * without base URL. The other gives both parts the passed request, or falls back to the defaults
 * when it is null.
 */
#include <velotra/core/Lib/Event/MivoEventProvider.h>

namespace velotra {

MivoEventProvider::MivoEventProvider()
    : requestEventTrackingUseCase_(std::make_shared<MivoRequestEventTrackingUseCase>()),
      checkRewardStatusUseCase_(std::make_shared<MivoCheckRewardStatusUseCase>()),
      useCase_(std::make_shared<MivoRequestEventRewardUseCase>(requestEventTrackingUseCase_,
                                                               checkRewardStatusUseCase_)) {}

MivoEventProvider::MivoEventProvider(std::shared_ptr<VLTRequest> request)
    : requestEventTrackingUseCase_(request ? std::make_shared<MivoRequestEventTrackingUseCase>(request)
                                           : std::make_shared<MivoRequestEventTrackingUseCase>()),
      checkRewardStatusUseCase_(request ? std::make_shared<MivoCheckRewardStatusUseCase>(request)
                                        : std::make_shared<MivoCheckRewardStatusUseCase>()),
      useCase_(std::make_shared<MivoRequestEventRewardUseCase>(requestEventTrackingUseCase_,
                                                               checkRewardStatusUseCase_)) {}

}  // namespace velotra
