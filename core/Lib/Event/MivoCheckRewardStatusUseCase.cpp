/*
 * Sends one GET to a reward's status-check URL and marks the reward rewarded when the reply's
 * "reward_status" is exactly "success". A missing reward or URL fails on a later main-queue turn
 * without sending anything. Otherwise the reply alone decides the marking, and any failure passes
 * on the request's platform error.
 */
#include <velotra/core/Lib/Event/MivoCheckRewardStatusUseCase.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra {

MivoCheckRewardStatusUseCase::MivoCheckRewardStatusUseCase()
    : MivoCheckRewardStatusUseCase(VLTRequest::requestWithoutBaseUrl()) {}

MivoCheckRewardStatusUseCase::MivoCheckRewardStatusUseCase(std::shared_ptr<VLTRequest> request)
    : request_(request ? std::move(request) : VLTRequest::requestWithoutBaseUrl()) {}

void MivoCheckRewardStatusUseCase::execute(const std::shared_ptr<MivoReward>& reward, SuccessCallback onSuccess,
                                           FailureCallback onFailure) const {
    if (!reward || !reward->statusCheckUrl()) {
        // Posting rather than calling directly keeps the failure out of the caller's stack, as on
        // the request path.
        platform::RunLoop::main().post([onFailure = std::move(onFailure)] {
            if (onFailure)
                onFailure(platform::Error(platform::url_error::kDomain, platform::url_error::kBadURL,
                                          "no status check URL"));
        });
        return;
    }
    request_->get(
        *reward->statusCheckUrl(), Json::object(), VLTRequest::kDefaultTimeout,
        [reward, onSuccess](const Json& reply) {
            // The comparison is case-sensitive, so "SUCCESS", "pending" or a non-object reply
            // leave the reward unmarked, yet onSuccess still runs below.
            if (json::readString(reply, "reward_status") == std::optional<std::string>("success"))
                reward->markAsRewarded();
            if (onSuccess) onSuccess();
        },
        [onFailure](const VLTError& error) {
            // Uses the raw platform error when there is one and falls back to the stream error
            // otherwise.
            if (onFailure) onFailure(error.rawError().value_or(error.streamError()));
        });
}

}  // namespace velotra
