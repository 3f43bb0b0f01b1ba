#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/MivoReward.h>

#include <velotra/platform/Foundation/Json.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velotra {

/// Type of a campaign event. The only type is "landed" (0); an event of any
/// other or no "event_type" is read as type 0 as well.
using MivoEventType = std::int32_t;
inline constexpr MivoEventType MivoEventTypeLanded = 0;

/// One campaign event of an ad or an article, with the reward it earns.
/// Read-only after creation (its reward keeps its own state).
class VELOTRA_EXPORT MivoEvent {
public:
    /// `initWithDictionary:`. Lenient: anything that is not an object reads as
    /// an empty one; the reward is always created.
    explicit MivoEvent(const Json& dictionary);
    MivoEvent() = delete;

    MivoEventType type() const { return type_; }
    /// "tracking_urls": only the list's strings.
    const std::vector<std::string>& trackingUrls() const { return trackingUrls_; }
    /// "extra" object (the landing reward manager reads "minimum_stay_duration");
    /// empty when absent, not an object or nested deeper than json::kMaxCopyDepth.
    const Json& extra() const { return extra_; }
    /// Never null.
    const std::shared_ptr<MivoReward>& reward() const { return reward_; }

    /// The key of an event in an event map: the decimal text of its type.
    static std::string mapKey(MivoEventType type) { return std::to_string(type); }

    /// Builds the events of an "events" list in order (entries that are not
    /// objects are skipped) and the event map, in which a later event of a type
    /// replaces an earlier one. `list` may be null.
    static void parseList(const Json* list, std::vector<std::shared_ptr<MivoEvent>>& events,
                          std::map<std::string, std::shared_ptr<MivoEvent>>& eventMap);

private:
    MivoEventType type_ = MivoEventTypeLanded;
    std::vector<std::string> trackingUrls_;
    Json extra_ = Json::object();
    std::shared_ptr<MivoReward> reward_;
};

/// An event list and its map by type, as ads and articles carry them.
using MivoEventList = std::vector<std::shared_ptr<MivoEvent>>;
using MivoEventMap = std::map<std::string, std::shared_ptr<MivoEvent>>;

/// The event of `type` in an event map, nil when there is none.
VELOTRA_EXPORT std::shared_ptr<MivoEvent> findEvent(const MivoEventMap& eventMap, MivoEventType type);

/// What the "landed" event of an event map can still pay, 0 without one.
VELOTRA_EXPORT double receivableLandedReward(const MivoEventMap& eventMap);

}  // namespace velotra
