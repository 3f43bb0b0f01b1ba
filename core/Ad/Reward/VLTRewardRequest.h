#pragma once

#include <velotra/core/Ad/Reward/VLTRewardRequestProtocol.h>
#include <velotra/core/Network/VLTRequest.h>

#include <cstdint>
#include <memory>

namespace velotra {

/// Sends reward claims: the landing claim to the campaign API's "rewards" on
/// its request object (the provider's `rewardRequest` builds it on the
/// campaign address, default parameters on), and the video claim to a
/// postback URL through a VLTTrackerRequest.
class VLTRewardRequest : public VLTRewardRequestProtocol {
public:
    /// The landing claim's time-out in seconds.
    static constexpr double kRewardTimeout = 10.0;

    VLTRewardRequest() = delete;
    /// `initWithVLTRequest:` (a null request fails every landing claim with 4).
    explicit VLTRewardRequest(std::shared_ptr<VLTRequest> request) : request_(std::move(request)) {}
    /// The same with another time-out for the landing claim (seconds).
    VLTRewardRequest(std::shared_ptr<VLTRequest> request, double rewardTimeout)
        : request_(std::move(request)), rewardTimeout_(rewardTimeout) {}

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

    /// `requestReward:forClickUrl:userId:onSuccess:onFailure:` - reads the
    /// clock once (T, whole seconds since 1970) and POSTs "rewards" as a form,
    /// 10 s, with "slot" (T / 3600 * 3600), "type" "imp", "base_reward" 0,
    /// "reward" (the reward clamped into the 32-bit range and truncated toward
    /// zero; NaN as 0), "unit_device_token" and "client_unit_device_token"
    /// (the user id), the nine campaign fields of the click URL's query and
    /// "check" (VLTRewardParamsBuilder). Any success reply calls onSuccess; a
    /// failure calls onFailure with 6 for status 500, 1 for 409, else 4.
    void requestReward(double reward, const std::optional<std::string>& clickUrl,
                       const std::optional<std::string>& userId, SuccessCallback onSuccess,
                       FailureCallback onFailure) override;

    /// `requestRewardForPostbackUrl:params:onSuccess:onFailure:` - POSTs the
    /// parameters as a form to the URL through a new VLTTrackerRequest
    /// (without the kit's default parameters or headers). A reply object whose
    /// "status" is exactly "ok" calls onSuccess; any other reply or a failed
    /// call calls onFailure with 4.
    void requestRewardForPostbackUrl(const std::string& postbackUrl, const Json& params, SuccessCallback onSuccess,
                                     FailureCallback onFailure) override;

    /// The result code of a failed "rewards" call with that HTTP status.
    static VLTRewardResult resultForStatus(std::int64_t httpStatusCode);

    /// A reward amount as the claim sends it: clamped into the signed 32-bit
    /// range, then truncated toward zero; NaN gives 0.
    static std::int32_t wholeReward(double reward);

private:
    std::shared_ptr<VLTRequest> request_;
    double rewardTimeout_ = kRewardTimeout;
};

}  // namespace velotra
