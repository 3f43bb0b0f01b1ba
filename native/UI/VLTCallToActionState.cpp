/*
 * Picks a call-to-action's reward state by testing the ad's flags and rewards in a fixed order,
 * and gives the default call-to-action colour that every state of the default holder starts from.
 */
#include <velotra/native/UI/VLTCallToActionState.h>

#include <velotra/core/Models/VLTAd.h>

namespace velotra {

VLTCallToActionState VLTCallToActionStateForAd(const VLTAd& ad) {
    if (ad.isClicked() && ad.isActionType() && !ad.isParticipated()) return VLTCallToActionState::Verifying;
    // A participated ad reaches this line only when the first check failed, so it is Participated
    // only with a total reward above 0; otherwise it falls through to the available reward.
    if (ad.getTotalReward() > 0 && ad.isParticipated()) return VLTCallToActionState::Participated;
    if (ad.getAvailableReward() > 0) return VLTCallToActionState::Rewarded;
    return VLTCallToActionState::NonRewarded;
}

platform::Color VLTCallToActionDefaultColor() {
    return platform::Color{static_cast<double>(253.0f / 255.0f), static_cast<double>(133.0f / 255.0f),
                           static_cast<double>(135.0f / 255.0f), 1.0};
}

}  // namespace velotra
