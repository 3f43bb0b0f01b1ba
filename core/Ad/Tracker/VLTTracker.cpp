/*
 * Fires an item's trackers through a new VLTTrackerRequest per URL. Impressions and clicks fire
 * once per item object, guarded by a flag on the item that is set before any request goes out. A
 * video ad's playtime is always stored on the ad, and is posted as whole seconds only when the ad
 * has a playtime URL.
 */
#include <velotra/core/Ad/Tracker/VLTTracker.h>

#include <velotra/core/Ad/Tracker/VLTTrackerRequest.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/core/Utils/VLTLog.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velotra {
namespace {

// Whole seconds of a playtime: truncated toward zero, saturated into the
// signed 64-bit range; a negative playtime (or NaN) reports 0.
std::int64_t wholeSeconds(double seconds) {
    // Negative values and NaN fail seconds > 0.0 and become 0 before the cast; 12.9 becomes 12.
    return json::saturatingCast<std::int64_t>(seconds > 0.0 ? seconds : 0.0);
}

}  // namespace

void VLTTracker::impressed(const std::shared_ptr<VLTTrackable>& trackable) const {
    if (!trackable || trackable->isImpressed()) return;
    VLTLog(trackable->identifier() + " is impressed.");
    trackable->setAsImpressed();
    // Iterates a copy of the URL list, so the loop does not depend on the item's list staying
    // unchanged while requests are sent.
    for (const auto& url : std::vector<std::string>(trackable->impressionTrackingUrls()))
        VLTTrackerRequest::request()->get(url);
}

void VLTTracker::clicked(const std::shared_ptr<VLTTrackable>& trackable) const {
    if (!trackable || trackable->isClicked()) return;
    VLTLog(trackable->identifier() + " is clicked.");
    trackable->setAsClicked();
    for (const auto& url : std::vector<std::string>(trackable->clickTrackingUrls()))
        VLTTrackerRequest::request()->get(url);
}

void VLTTracker::videoPlayedForSeconds(double seconds, const std::shared_ptr<VLTAd>& ad) const {
    if (!ad) return;
    ad->setPlaytime(seconds);
    auto url = ad->playtimeTrackingUrl();
    if (!url) return;
    Json params = ad->playtimeTrackingParams();
    // Missing or non-object parameters are replaced with an empty object so that "time" can be
    // added.
    if (!params.is_object()) params = Json::object();
    params["time"] = wholeSeconds(seconds);
    // true selects a JSON body; both callbacks are null, so the outcome is only logged.
    VLTTrackerRequest::request()->post(*url, params, true, nullptr, nullptr);
}

}  // namespace velotra
