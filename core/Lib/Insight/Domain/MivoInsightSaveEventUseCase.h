#pragma once

#include <velotra/core/Lib/Insight/Domain/MivoInsightEvent.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <memory>
#include <string>

namespace velotra {

class MivoInsightEventRepository;

class MivoInsightSaveEventUseCase {
public:
    /// initWithRepository:
    explicit MivoInsightSaveEventUseCase(std::shared_ptr<MivoInsightEventRepository> repository);
    /// executeWithEvent: saves the event through the repository (fails without one).
    platform::Signal<std::string> execute(const MivoInsightEvent& event);

private:
    std::shared_ptr<MivoInsightEventRepository> repository_;
};

}  // namespace velotra
