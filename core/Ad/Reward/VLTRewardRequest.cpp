/*
 * Carries out both reward claims. The landing claim fills a VLTRewardParamsBuilder and posts
 * "rewards" through the injected VLTRequest. The postback claim posts the given parameters through
 * VLTTrackerRequest. Failures are reduced to result codes by resultForStatus or set to
 * NetworkError.
 */
#include <velotra/core/Ad/Reward/VLTRewardRequest.h>

#include <velotra/core/Ad/Reward/VLTRewardParamsBuilder.h>
#include <velotra/core/Ad/Tracker/VLTTrackerRequest.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace velotra {

// Only 500 and 409 have codes of their own. Every other status, 502 for example, gives
// NetworkError.
VLTRewardResult VLTRewardRequest::resultForStatus(std::int64_t httpStatusCode) {
    if (httpStatusCode == 500) return VLTRewardResultServerError;
    if (httpStatusCode == 409) return VLTRewardResultAlreadyParticipated;
    return VLTRewardResultNetworkError;
}

std::int32_t VLTRewardRequest::wholeReward(double reward) {
    return json::saturatingCast<std::int32_t>(reward);
}

void VLTRewardRequest::requestReward(double reward, const std::optional<std::string>& clickUrl,
                                     const std::optional<std::string>& userId, SuccessCallback onSuccess,
                                     FailureCallback onFailure) {
    // With no request object the failure is posted to the main run loop rather than called inline,
    // so the caller gets an outcome later, as it would from a real call.
    if (!request_) {
        platform::RunLoop::main().post([onFailure = std::move(onFailure)] {
            if (onFailure) onFailure(VLTRewardResultNetworkError);
        });
        return;
    }
    const auto now = platform::Services::clock()->now();
    const std::int64_t t = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();

    VLTRewardParamsBuilder builder;
    // Integer division rounds down to the hour: t = 7265 gives 7200.
    builder.setSlot(t / 3600 * 3600);
    builder.setRewardType(std::string("imp"));
    builder.setBaseReward(0);
    builder.setReward(wholeReward(reward));
    builder.setUserId(userId);
    builder.setClickUrl(clickUrl);
    Json params = builder.build();

    // The reply body is ignored, so any success reply counts as a grant.
    request_->post(
        "rewards", params, false, rewardTimeout_,
        [onSuccess = std::move(onSuccess)](const Json&) {
            if (onSuccess) onSuccess();
        },
        [onFailure = std::move(onFailure)](const VLTError& error) {
            if (onFailure) onFailure(resultForStatus(error.httpStatusCode()));
        });
}

void VLTRewardRequest::requestRewardForPostbackUrl(const std::string& postbackUrl, const Json& params,
                                                   SuccessCallback onSuccess, FailureCallback onFailure) {
    VLTTrackerRequest::request()->post(
        postbackUrl, params, false,
        [onSuccess, onFailure](const Json& reply) {
            // The reply must be an object whose "status" is the string "ok". A reply of
            // {"status":"duplicate"} fails with NetworkError.
            const bool ok = reply.is_object() && reply.contains("status") && reply["status"].is_string() &&
                            reply["status"].get_ref<const std::string&>() == "ok";
            if (ok) {
                if (onSuccess) onSuccess();
            } else if (onFailure) {
                onFailure(VLTRewardResultNetworkError);
            }
        },
        [onFailure](const platform::Error&, const std::optional<VLTHttpResponse>&) {
            if (onFailure) onFailure(VLTRewardResultNetworkError);
        });
}

}  // namespace velotra
