#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/MivoReward.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Foundation/Error.h>

#include <functional>
#include <memory>

namespace velotra {

/// Asks a campaign event reward's status-check URL, once, whether the reward
/// was granted, and marks the reward when it was.
class VELOTRA_EXPORT MivoCheckRewardStatusUseCase {
public:
    using SuccessCallback = std::function<void()>;
    using FailureCallback = std::function<void(const platform::Error& error)>;

    /// `init`: on its own new request without base URL.
    MivoCheckRewardStatusUseCase();
    /// `initWithVLTRequest:`
    explicit MivoCheckRewardStatusUseCase(std::shared_ptr<VLTRequest> request);

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

    /// `executeWithReward:onSuccess:onFailure:` - GETs the reward's
    /// `statusCheckUrl` as a whole URL with the default parameters, 5 s. On a
    /// reply whose "reward_status" is "success" the reward is marked rewarded;
    /// then onSuccess runs whatever the status was. A failed request calls
    /// onFailure with its platform error. A null reward or one without a
    /// status-check URL fails with a bad-URL error and sends nothing. No retry.
    /// Outcomes run on the main queue, never inside the call.
    void execute(const std::shared_ptr<MivoReward>& reward, SuccessCallback onSuccess, FailureCallback onFailure) const;

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
