/*
 * Uploads event batches to the analytics service. saveEvents builds one request from the config
 * version, the app info's GUID, app id and API key, the current time and every DTO's dictionary.
 * An accepted reply answers "YES" and installs the reply's type filter in the app info. Loading,
 * single saves and deletes are refused with a failure signal.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightEventRemoteDataSource.h>

#include <velotra/core/Lib/Insight/Data/MivoInsightEventMapper.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoHolder.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApi.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Services/Services.h>

#include <cmath>
#include <limits>

namespace velotra {
namespace {

std::int32_t timestampNow() {
    // Seconds since 1970 are saturated into a 32-bit value for the request's timestamp.
    return json::saturatingCast<std::int32_t>(platform::Services::clock()->secondsSince1970());
}

// GCC 12 reports a copy out of the bounds of the message when the precompiled
// headers change its inlining into the operations below; the concatenation
// stays within bounds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
// Fails with the domain "Not supported feature", error code 0 and a message that names the
// operation.
template <class T>
platform::Signal<T> notSupported(const char* operation) {
    return platform::Signal<T>::failure(
        platform::Error("Not supported feature", 0, std::string(operation) + " is not supported feature"));
}

}  // namespace

MivoInsightEventRemoteDataSource::MivoInsightEventRemoteDataSource(
    std::shared_ptr<MivoInsightServiceApi> serviceApi, std::shared_ptr<MivoInsightAppInfoHolder> appInfoHolder,
    std::shared_ptr<MivoInsightConfig> config)
    : serviceApi_(std::move(serviceApi)), appInfoHolder_(std::move(appInfoHolder)), config_(std::move(config)) {}

platform::Signal<std::string> MivoInsightEventRemoteDataSource::saveEvents(const DTOs& events) {
    // With no service client, the call fails at once and sends nothing.
    if (!serviceApi_) return platform::Signal<std::string>::failure(platform::Error("No upload client.", 0));
    auto info = appInfoHolder_ ? appInfoHolder_->appInfo() : nullptr;
    // A missing config sends version 0, and missing app info sends no GUID.
    MivoInsightSaveEventRequest request(config_ ? config_->version() : 0,
                                        info ? info->eventGuid() : std::nullopt, timestampNow());
    // The app id is the leading number of the app-id text, or 0 when there is no app info or no
    // app id.
    request.appId = info && info->eventAppId() ? MivoInsightEventMapper::leadingInt32(*info->eventAppId()) : 0;
    Json items = Json::array();
    // Items keep the batch's order, one dictionary per event.
    for (const auto& event : events) items.push_back(event.toDictionary());
    request.events = std::move(items);

    auto apiKey = info ? info->eventApiKey() : std::nullopt;
    // The app info is captured by its shared pointer, so the filter can still be replaced after
    // this source is gone. A reply that is not a success answers "NO" and leaves the filter
    // unchanged.
    return serviceApi_->saveEvents(request, apiKey).map([info](const MivoInsightSaveEventResponse& response) {
        if (!response.isSuccess()) return std::string("NO");
        if (info) info->replaceEventTypeFilter(response.eventTypeFilter());
        return std::string("YES");
    });
}

platform::Signal<MivoInsightEventDataSource::DTOs> MivoInsightEventRemoteDataSource::loadEvents() {
    return notSupported<DTOs>("MivoInsightEventRemoteDataSource::loadEvents");
}

platform::Signal<std::string> MivoInsightEventRemoteDataSource::saveEvent(const MivoInsightEventDTO&) {
    return notSupported<std::string>("MivoInsightEventRemoteDataSource::saveEvent");
}

platform::Signal<std::string> MivoInsightEventRemoteDataSource::deleteEvents(const DTOs&) {
    return notSupported<std::string>("MivoInsightEventRemoteDataSource::deleteEvents");
}

// Does nothing when there is no holder or the holder has no app info yet.
void MivoInsightEventRemoteDataSource::updateEventTypeFilter(std::vector<std::string> filter) {
    if (auto info = appInfoHolder_ ? appInfoHolder_->appInfo() : nullptr)
        info->replaceEventTypeFilter(std::move(filter));
}

}  // namespace velotra

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
