/*
 * Keeps the app info and runs its fetch: the constructor starts one, and later calls start another
 * only while none is held, none runs and the back-off after failures is over. The fetch state sits
 * in a shared State, so the use case's callbacks can update it under its mutex on whatever thread
 * they run. A success clears the failure count; an error, an empty reply or a completion without a
 * value counts one failure.
 */
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoHolder.h>

#include <velotra/core/Lib/Insight/Domain/MivoInsightGetAppInfoUseCase.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightRetryDelay.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Services/Services.h>

namespace velotra {

MivoInsightAppInfoHolder::MivoInsightAppInfoHolder(std::shared_ptr<MivoInsightGetAppInfoUseCase> useCase,
                                                   std::string unitId)
    : useCase_(std::move(useCase)), unitId_(std::move(unitId)), state_(std::make_shared<State>()) {
    fetch(state_, useCase_, unitId_);
}

std::shared_ptr<MivoInsightAppInfo> MivoInsightAppInfoHolder::appInfo() const {
    std::lock_guard lock(state_->mutex);
    return state_->appInfo;
}

bool MivoInsightAppInfoHolder::fetchIfNeeded() {
    return fetch(state_, useCase_, unitId_);
}

namespace {

double now() {
    return platform::Services::clock()->secondsSince1970();
}

}  // namespace

void MivoInsightAppInfoHolder::State::failedLocked() {
    fetching = false;
    ++failures;
    // For example, the third failure in a row waits 10 × 2² = 40 seconds, since the delay doubles
    // from kFirstRetrySeconds.
    nextFetchAt = now() + MivoInsightRetryDelay::seconds(kFirstRetrySeconds, failures);
}

int MivoInsightAppInfoHolder::failedFetches() const {
    std::lock_guard lock(state_->mutex);
    return state_->failures;
}

bool MivoInsightAppInfoHolder::fetch(const std::shared_ptr<State>& state,
                                     const std::shared_ptr<MivoInsightGetAppInfoUseCase>& useCase,
                                     const std::string& unitId) {
    {
        std::lock_guard lock(state->mutex);
        if (state->appInfo || state->fetching) return false;
        // Checked only after a failure, so the first fetch never reads the clock.
        if (state->failures > 0 && now() < state->nextFetchAt) return false;  // backing off
        if (!useCase || unitId.empty()) {
            VLTLogAlways(unitId.empty() ? "Insight app info not requested: the configuration has no unit id"
                                        : "Insight app info not requested: no use case");
            return false;
        }
        // Set under the same lock as the checks above, so two concurrent callers cannot both start
        // a fetch.
        state->fetching = true;
    }
    // The callbacks hold a weak reference, so a pending reply neither keeps the state alive nor
    // touches it after the holder is gone.
    std::weak_ptr<State> weak = state;
    useCase->execute(unitId).subscribe(
        [weak](const std::shared_ptr<MivoInsightAppInfo>& info) {
            auto s = weak.lock();
            if (!s) return;
            VLTLogAlways(info ? "Insight app info received" : "Insight app info missing in the reply");
            std::lock_guard lock(s->mutex);
            if (info) {
                s->appInfo = info;
                s->fetching = false;
                s->failures = 0;
            } else {
                s->failedLocked();
            }
        },
        [weak](const platform::Error& error) {
            VLTLogAlways("Insight app info failed: " + error.description());
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                s->failedLocked();
            }
        },
        [weak] {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                // fetching is still true only when no value came before completion; after a
                // success or an error it is already false, so one failure is never counted twice.
                if (s->fetching) s->failedLocked();  // completed without app info
            }
        });
    return true;
}

}  // namespace velotra
