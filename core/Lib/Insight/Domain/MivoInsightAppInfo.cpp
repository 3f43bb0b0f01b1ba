/*
 * Builds the app info from the service reply and guards its one changing part, the type filter,
 * which readers take as a shared snapshot under the lock and a writer replaces whole.
 */
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfo.h>

#include <algorithm>

namespace velotra {

MivoInsightAppInfo::MivoInsightAppInfo(const Json& dictionary)
    : eventApiKey_(json::readString(dictionary, "event_api_key")),
      eventPeriod_(static_cast<double>(json::readFloat(dictionary, "event_period"))),
      eventAppId_(json::readString(dictionary, "event_app_id")),
      eventGuid_(json::readString(dictionary, "event_guid")),
      filter_(std::make_shared<const TypeFilter>(json::readStringList(dictionary, "event_type_filter"))) {}

std::shared_ptr<const MivoInsightAppInfo::TypeFilter> MivoInsightAppInfo::eventTypeFilter() const {
    std::lock_guard lock(mutex_);
    return filter_;
}

bool MivoInsightAppInfo::filters(const std::string& type) const {
    auto filter = eventTypeFilter();
    return std::find(filter->begin(), filter->end(), type) != filter->end();
}

void MivoInsightAppInfo::replaceEventTypeFilter(TypeFilter filter) {
    // The new list is built before the lock is taken, so the lock covers only the pointer swap,
    // and a reader still holding the old snapshot keeps it alive until it is done.
    auto next = std::make_shared<const TypeFilter>(std::move(filter));
    std::lock_guard lock(mutex_);
    filter_ = std::move(next);
}

}  // namespace velotra
