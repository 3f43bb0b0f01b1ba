#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTTrackable.h>

#include <memory>

namespace velotra {

class VLTAd;

/// Decides when an ad's or article's trackers fire: the impression trackers
/// once when the item is first seen, the click trackers once when it is first
/// clicked (the flags live on the item, so once per item object), and the
/// playtime report of a video ad. Keeps no state; each URL goes through a new
/// VLTTrackerRequest. Used on the main thread.
class VELOTRA_EXPORT VLTTracker {
public:
    VLTTracker() = default;

    /// `impressed:` - unless the item is already impressed: logs
    /// "<identifier> is impressed.", marks it impressed before any call, then
    /// GETs each impression tracker URL in list order. A null item does nothing.
    void impressed(const std::shared_ptr<VLTTrackable>& trackable) const;

    /// `clicked:` - the same with the click flag, "<identifier> is clicked."
    /// and the click tracker URLs.
    void clicked(const std::shared_ptr<VLTTrackable>& trackable) const;

    /// `videoPlayedForSeconds:onTrackable:` - stores the seconds on the ad, then,
    /// when the ad has a playtime tracking URL, POSTs its playtime parameters
    /// with "time" set to the whole seconds (truncated toward zero; negative or
    /// not a number gives 0) as JSON, without callbacks.
    void videoPlayedForSeconds(double seconds, const std::shared_ptr<VLTAd>& ad) const;
};

}  // namespace velotra
