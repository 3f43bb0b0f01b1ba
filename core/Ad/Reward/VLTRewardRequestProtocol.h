#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Ad/Reward/VLTRewardResult.h>

#include <velotra/platform/Foundation/Json.h>

#include <functional>
#include <optional>
#include <string>

namespace velotra {

/// Sends the two kinds of reward claim. Outcomes arrive on the main queue.
class VELOTRA_EXPORT VLTRewardRequestProtocol {
public:
    using SuccessCallback = std::function<void()>;
    using FailureCallback = std::function<void(VLTRewardResult result)>;

    virtual ~VLTRewardRequestProtocol() = default;

    /// `requestReward:forClickUrl:userId:onSuccess:onFailure:` - the landing claim.
    virtual void requestReward(double reward, const std::optional<std::string>& clickUrl,
                               const std::optional<std::string>& userId, SuccessCallback onSuccess,
                               FailureCallback onFailure) = 0;

    /// `requestRewardForPostbackUrl:params:onSuccess:onFailure:` - the video claim.
    virtual void requestRewardForPostbackUrl(const std::string& postbackUrl, const Json& params,
                                             SuccessCallback onSuccess, FailureCallback onFailure) = 0;
};

}  // namespace velotra
