#pragma once

namespace velotra {

/// The name of the notice posted on the default notification centre when an
/// ad was participated (rewarded), with the VLTAd as object (posted as
/// std::shared_ptr<VLTAd>) and no user info, on the main thread. Its spelling
/// is the one the kit has always posted.
inline constexpr const char* kVLTAdParticipatedNotification = "VLTAdParticipatedNotificiation";

}  // namespace velotra
