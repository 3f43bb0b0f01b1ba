#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Json.h>

#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The optional operations of VLTTrackable, for `answers`.
enum class VLTTrackableOperation {
    isParticipated,
    setAsParticipated,
    isRewarded,
    setAsRewarded,
    playtimeTrackingUrl,
    playtimeTrackingParams,
    playtime,
    setPlaytime,
    isVideoMuted,
    setVideoAsMuted,
    isVideoStoppedByUserAction,
    setVideoAsStoppedByUserAction,
};

/// Something the trackers report on: an ad or an article. Its flags live on the
/// item, so each report happens at most once per item object.
///
/// The required operations are pure virtual. The optional ones have a default
/// body that answers false, 0, nil or does nothing; a caller asks `answers`
/// before relying on one (`respondsToSelector:`).
class VELOTRA_EXPORT VLTTrackable {
public:
    virtual ~VLTTrackable() = default;

    // Required.
    virtual std::string identifier() const = 0;
    virtual bool isImpressed() const = 0;
    /// Sets the impressed flag (only ever to true).
    virtual void setAsImpressed() = 0;
    virtual const std::vector<std::string>& impressionTrackingUrls() const = 0;
    virtual bool isClicked() const = 0;
    /// Sets the clicked flag (only ever to true).
    virtual void setAsClicked() = 0;
    virtual const std::vector<std::string>& clickTrackingUrls() const = 0;

    /// Whether this item implements the optional operation.
    virtual bool answers(VLTTrackableOperation) const { return false; }

    // Optional.
    virtual bool isParticipated() const { return false; }
    virtual void setAsParticipated() {}
    virtual bool isRewarded() const { return false; }
    virtual void setAsRewarded() {}
    virtual std::optional<std::string> playtimeTrackingUrl() const { return std::nullopt; }
    /// A JSON object, or null when there is none.
    virtual Json playtimeTrackingParams() const { return nullptr; }
    virtual double playtime() const { return 0.0; }
    /// `setPlaytime:` - records the seconds played (nothing for an item without video).
    virtual void setPlaytime(double) {}
    virtual bool isVideoMuted() const { return false; }
    /// `setVideoAsMuted:` - records the mute state (nothing for an item without video).
    virtual void setVideoAsMuted(bool) {}
    virtual bool isVideoStoppedByUserAction() const { return false; }
    /// `setVideoAsStoppedByUserAction:` - records that the user stopped the
    /// video (nothing for an item without video).
    virtual void setVideoAsStoppedByUserAction(bool) {}
};

}  // namespace velotra
