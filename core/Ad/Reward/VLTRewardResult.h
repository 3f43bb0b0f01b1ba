#pragma once

#include <cstdint>

namespace velotra {

/// The outcome of a reward claim, as the kit reports it to the host. Codes 2,
/// 5 and 7 are never produced.
using VLTRewardResult = std::int32_t;
/// The reward was granted.
inline constexpr VLTRewardResult VLTRewardResultSuccess = 0;
/// The reward was already given (local flag, or status 409 from "rewards").
inline constexpr VLTRewardResult VLTRewardResultAlreadyParticipated = 1;
/// The in-app browser closed before the stay was complete, or the user came
/// back from an external landing too soon.
inline constexpr VLTRewardResult VLTRewardResultBrowserClosed = 3;
/// The claim failed, the postback answer was not "ok", or the landing page failed to load.
inline constexpr VLTRewardResult VLTRewardResultNetworkError = 4;
/// Status 500 from "rewards".
inline constexpr VLTRewardResult VLTRewardResultServerError = 6;
/// The ad offers no reward of the kind its creative type earns.
inline constexpr VLTRewardResult VLTRewardResultNoReward = 8;
/// No postback data for a video reward, an event reward that failed or was
/// not confirmed, or a failed check of the native library.
inline constexpr VLTRewardResult VLTRewardResultUnknownError = 9;

}  // namespace velotra
