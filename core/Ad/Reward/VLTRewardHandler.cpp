#include <velotra/core/Ad/Reward/VLTRewardHandler.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Velotra.h>

namespace velotra {

std::shared_ptr<VLTRewardRequestProtocol> VLTRewardHandler::makeRequest() const {
    return requestFactory_ ? requestFactory_() : nullptr;
}

void VLTRewardHandler::requestReward(const std::shared_ptr<VLTAd>& ad, std::function<void()> onStart,
                                     std::function<void(VLTRewardResult)> onComplete) const {
    auto complete = [onComplete](VLTRewardResult result) {
        if (onComplete) onComplete(result);
    };
    if (!ad) {
        complete(VLTRewardResultUnknownError);
        return;
    }
    if (ad->isRewarded()) {
        complete(VLTRewardResultAlreadyParticipated);
        return;
    }

    // A granted claim marks the ad and every pooled copy, then reports 0.
    auto onSuccess = [ad, complete] {
        ad->setAsRewarded();
        VLTAdPool::setParticipated(ad);
        complete(VLTRewardResultSuccess);
    };
    auto onFailure = [complete](VLTRewardResult result) { complete(result); };

    const auto& creative = ad->creative();
    switch (creative->type()) {
        case VLTCreativeTypeNative: {
            if (ad->landingReward() > 0) {
                if (onStart) onStart();
                auto profile = Velotra::sharedInstance()->userProfile();
                std::optional<std::string> userId = profile ? profile->userId() : std::nullopt;
                auto request = makeRequest();
                if (!request) {
                    complete(VLTRewardResultNetworkError);
                    return;
                }
                request->requestReward(ad->landingReward(), creative->encodedClickUrl(), userId, onSuccess,
                                       onFailure);
            } else if (ad->actionReward() > 0) {
                // Paid for an action elsewhere: nothing to claim here.
            } else {
                complete(VLTRewardResultNoReward);
            }
            return;
        }
        case VLTCreativeTypeVideo:
        case VLTCreativeTypeVast: {
            if (!(ad->actionReward() > 0)) {
                complete(VLTRewardResultNoReward);
                return;
            }
            auto metadata = creative->videoAdMetadata();
            if (!metadata || !metadata->postbackUrl()) {
                complete(VLTRewardResultUnknownError);
                return;
            }
            if (onStart) onStart();
            auto request = makeRequest();
            if (!request) {
                complete(VLTRewardResultNetworkError);
                return;
            }
            request->requestRewardForPostbackUrl(*metadata->postbackUrl(), metadata->postbackParams(), onSuccess,
                                                 onFailure);
            return;
        }
        default:
            return;
    }
}

}  // namespace velotra
