#pragma once

#include <velotra/core/Utils/VLTJson.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The analytics settings the screen service gives an app: the upload's api key,
/// app id and guid, the period that sets the upload delay, and the event types
/// not to record.
///
/// The type filter is the one part that changes: every successful upload
/// replaces it. It is kept as an immutable list swapped under a lock, so the
/// saving thread reads a whole list while the main thread replaces it.
class MivoInsightAppInfo {
public:
    using TypeFilter = std::vector<std::string>;

    /// initWithDictionary: reads "event_api_key", "event_type_filter" (text
    /// entries only), "event_period" (single precision, widened), "event_app_id",
    /// "event_guid". A number where text is expected becomes its decimal text.
    explicit MivoInsightAppInfo(const Json& dictionary);

    const std::optional<std::string>& eventApiKey() const { return eventApiKey_; }
    double eventPeriod() const { return eventPeriod_; }
    const std::optional<std::string>& eventAppId() const { return eventAppId_; }
    const std::optional<std::string>& eventGuid() const { return eventGuid_; }

    /// The current type filter (a snapshot that never changes afterwards).
    std::shared_ptr<const TypeFilter> eventTypeFilter() const;
    /// Whether `type` is on the current filter.
    bool filters(const std::string& type) const;
    /// Replaces the filter's contents.
    void replaceEventTypeFilter(TypeFilter filter);

private:
    std::optional<std::string> eventApiKey_;
    double eventPeriod_;
    std::optional<std::string> eventAppId_;
    std::optional<std::string> eventGuid_;
    mutable std::mutex mutex_;
    std::shared_ptr<const TypeFilter> filter_;
};

}  // namespace velotra
