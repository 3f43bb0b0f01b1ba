#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/Foundation/Color.h>

namespace velotra {

class VLTAd;

/// The reward state a call-to-action shows for an ad. Every ready card of the
/// kit (the default ad holder, the feed's ad and product cards) asks this one
/// function and draws the state in its own look.
enum class VLTCallToActionState {
    Verifying,     ///< clicked, of an action revenue type, not yet participated
    Participated,  ///< participated, with a total reward above 0
    Rewarded,      ///< an available reward above 0
    NonRewarded,   ///< none of the above
};

/// `renderCTAViewForAd:`'s choice: the first state of the list above that
/// holds for `ad`, in that order (a clicked action ad is verifying even with a
/// reward still available; a participated ad whose total reward is 0 falls
/// through to the available reward).
VELOTRANATIVE_EXPORT VLTCallToActionState VLTCallToActionStateForAd(const VLTAd& ad);

/// The call-to-action's colour before a host's style, in every state of the
/// default ad holder and in the participated state of the landscape dialog:
/// opaque RGB 253/133/135, each component the single-precision fraction of 255.
VELOTRANATIVE_EXPORT platform::Color VLTCallToActionDefaultColor();

}  // namespace velotra
