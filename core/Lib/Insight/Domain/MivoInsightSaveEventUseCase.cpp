/*
 * Saves an event through the repository, or returns a failed signal when built without one, so
 * callers always get a signal to subscribe to.
 */
#include <velotra/core/Lib/Insight/Domain/MivoInsightSaveEventUseCase.h>

#include <velotra/core/Lib/Insight/Domain/MivoInsightEventRepository.h>

namespace velotra {

MivoInsightSaveEventUseCase::MivoInsightSaveEventUseCase(std::shared_ptr<MivoInsightEventRepository> repository)
    : repository_(std::move(repository)) {}

platform::Signal<std::string> MivoInsightSaveEventUseCase::execute(const MivoInsightEvent& event) {
    if (!repository_) return platform::Signal<std::string>::failure(platform::Error("No event repository.", 0));
    return repository_->saveEvent(event);
}

}  // namespace velotra
