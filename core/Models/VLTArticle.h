#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/MivoEvent.h>
#include <velotra/core/Models/VLTCategory.h>
#include <velotra/core/Models/VLTChannel.h>
#include <velotra/core/Models/VLTCreative.h>
#include <velotra/core/Models/VLTTrackable.h>
#include <velotra/platform/RunLoop/Clock.h>

#include <velotra/platform/Foundation/Json.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// One content article with its creative, channel, category, trackers and
/// events, and its local impressed and clicked flags (atomic).
///
/// A page of a "content/articles" reply: for each object under "result" then
/// "articles", in order, `std::make_shared<VLTArticle>(entry)`.
class VELOTRA_EXPORT VLTArticle : public VLTTrackable {
public:
    /// `initWithDictionary:`. Lenient: a value of the wrong kind counts as
    /// absent; `creative`, `channel` and `category` are always created.
    explicit VLTArticle(const Json& dictionary);
    VLTArticle() = delete;

    /// "id" as text.
    const std::optional<std::string>& Id() const { return Id_; }
    const std::optional<std::string>& payload() const { return payload_; }
    /// "extra" object; empty when absent, not an object or nested deeper than
    /// json::kMaxCopyDepth. Read it with the
    /// json:: readers (a const `operator[]` on a missing key is undefined).
    const Json& extra() const { return extra_; }
    const std::optional<std::string>& sourceUrl() const { return sourceUrl_; }
    /// "created_at" whole seconds since 1970-01-01 UTC (the epoch when absent;
    /// clamped to the range of the clock's time points).
    platform::Clock::WallTime createdAt() const { return createdAt_; }
    /// Never null.
    const std::shared_ptr<VLTCreative>& creative() const { return creative_; }
    /// Never null.
    const std::shared_ptr<VLTChannel>& channel() const { return channel_; }
    /// Never null.
    const std::shared_ptr<VLTCategory>& category() const { return category_; }
    const MivoEventList& events() const { return events_; }
    const MivoEventMap& eventMap() const { return eventMap_; }

    // VLTTrackable: the required operations.
    /// "Article(<Id>)"; "Article((null))" without an id.
    std::string identifier() const override;
    bool isImpressed() const override { return impressed_.load(); }
    void setAsImpressed() override { impressed_.store(true); }
    const std::vector<std::string>& impressionTrackingUrls() const override { return impressionTrackers_; }
    bool isClicked() const override { return clicked_.load(); }
    void setAsClicked() override { clicked_.store(true); }
    const std::vector<std::string>& clickTrackingUrls() const override { return clickTrackers_; }

    // Event operations, with the ad's rules.
    /// `getEventWithType:` - the event of that type, or null.
    std::shared_ptr<MivoEvent> getEvent(MivoEventType type) const;
    /// `hasRewardForEventType:` - the event of that type exists and carries a reward.
    bool hasRewardForEventType(MivoEventType type) const;
    /// `getEventReward`: the receivable amount of the "landed" event's reward; 0 without it.
    double getEventReward() const;

private:
    std::optional<std::string> Id_;
    std::vector<std::string> impressionTrackers_;
    std::vector<std::string> clickTrackers_;
    std::optional<std::string> payload_;
    Json extra_ = Json::object();
    std::optional<std::string> sourceUrl_;
    platform::Clock::WallTime createdAt_;
    std::shared_ptr<VLTCreative> creative_;
    std::shared_ptr<VLTChannel> channel_;
    std::shared_ptr<VLTCategory> category_;
    MivoEventList events_;
    MivoEventMap eventMap_;
    std::atomic<bool> impressed_{false};
    std::atomic<bool> clicked_{false};
};

}  // namespace velotra
