#pragma once

#include <VelotraExport.h>

#include "core/Lib/Insight/Domain/MivoInsightAppInfo.h"

#include <memory>
#include <mutex>
#include <string>

namespace velotra {

class MivoInsightGetAppInfoUseCase;

/// Holds the app info of the analytics module. Made once per module; it starts
/// the SDK-init request when made. Without app info (the request failed, or its
/// reply has not come yet) the sync asks for another fetch with fetchIfNeeded(),
/// so a failed request does not leave the module without uploads for good.
/// Thread-safe: the app info is set on the main thread and read by saving threads.
class VELOTRA_EXPORT MivoInsightAppInfoHolder {
public:
    /// initWithGetAppInfoUseCase:unitId: starts the fetch (none for an empty unit id:
    /// that failure is logged).
    MivoInsightAppInfoHolder(std::shared_ptr<MivoInsightGetAppInfoUseCase> useCase, std::string unitId);

    /// The app info, or null while none is held.
    std::shared_ptr<MivoInsightAppInfo> appInfo() const;

    /// Starts a fetch when no app info is held and no fetch is running.
    void fetchIfNeeded();

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<MivoInsightAppInfo> appInfo;
        bool fetching = false;
    };
    static void fetch(const std::shared_ptr<State>& state, const std::shared_ptr<MivoInsightGetAppInfoUseCase>& useCase,
                      const std::string& unitId);

    std::shared_ptr<MivoInsightGetAppInfoUseCase> useCase_;
    std::string unitId_;
    std::shared_ptr<State> state_;
};

}  // namespace velotra
