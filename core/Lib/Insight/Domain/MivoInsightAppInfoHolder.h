#pragma once

#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace velotra {

class MivoInsightGetAppInfoUseCase;

/// Holds the app info of the analytics module. Made once per module; it starts
/// the SDK-init request when made. Without app info (the request failed, or its
/// reply has not come yet) the sync asks for another fetch with fetchIfNeeded(),
/// so a failed request does not leave the module without uploads for good.
/// After a failed fetch the next one waits (MivoInsightRetryDelay from 10 s,
/// doubling with each failure in a row), so an unreachable screen service is
/// not asked again on every sync.
/// Thread-safe: the app info is set on the main thread and read by saving threads.
class MivoInsightAppInfoHolder {
public:
    /// initWithGetAppInfoUseCase:unitId: starts the fetch (none for an empty unit id:
    /// that failure is logged).
    MivoInsightAppInfoHolder(std::shared_ptr<MivoInsightGetAppInfoUseCase> useCase, std::string unitId);

    /// The app info, or null while none is held.
    std::shared_ptr<MivoInsightAppInfo> appInfo() const;

    /// Starts a fetch when no app info is held, no fetch is running and the
    /// wait after failed fetches is over; true when it started one.
    bool fetchIfNeeded();

    /// Fetches that failed in a row.
    int failedFetches() const;

    /// The wait after the first failed fetch, in seconds.
    static constexpr std::int32_t kFirstRetrySeconds = 10;

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<MivoInsightAppInfo> appInfo;
        bool fetching = false;
        int failures = 0;
        double nextFetchAt = 0;  // seconds since 1970; no fetch before it while failing

        void failedLocked();
    };
    static bool fetch(const std::shared_ptr<State>& state, const std::shared_ptr<MivoInsightGetAppInfoUseCase>& useCase,
                      const std::string& unitId);

    std::shared_ptr<MivoInsightGetAppInfoUseCase> useCase_;
    std::string unitId_;
    std::shared_ptr<State> state_;
};

}  // namespace velotra
