/*
 * Builds the JSON body of one event upload from the three constructor values plus whatever public
 * fields the caller set before calling toDictionary. Fields are read at call time, so changes made
 * after construction appear in the next body.
 */
#include <velotra/core/Lib/Insight/Network/MivoInsightSaveEventRequest.h>

namespace velotra {

MivoInsightSaveEventRequest::MivoInsightSaveEventRequest(std::int32_t version, std::optional<std::string> guid,
                                                         std::int32_t timestamp)
    : version_(version), guid_(std::move(guid)), timestamp_(timestamp) {}

Json MivoInsightSaveEventRequest::toDictionary() const {
    Json body = Json::object();
    // An unset text is left out of the body, not written as null; a set but empty string is still
    // sent.
    auto text = [&body](const char* key, const std::optional<std::string>& value) {
        if (value) body[key] = *value;
    };
    // Zero counts as unset, so an id of 0 is never sent. Any other value goes out as decimal text:
    // appId 321 becomes "321".
    auto number = [&body](const char* key, std::int32_t value) {
        if (value != 0) body[key] = std::to_string(value);
    };
    body["version"] = std::to_string(version_);
    text("guid", guid_);
    // Unlike version, the timestamp stays a JSON number and is written even when it is 0.
    body["timestamp"] = timestamp_;
    text("user_id", userId);
    text("sub_user_id", subUserId);
    number("app_id", appId);
    number("unit_id", unitId);
    number("organization_id", organizationId);
    text("ifa", ifa);
    text("udid", udid);
    text("country", country);
    text("device_os", deviceOs);
    text("device_name", deviceName);
    text("device_resolution", deviceResolution);
    text("sex", sex);
    number("year_of_birth", yearOfBirth);
    text("carrier", carrier);
    // The events value is copied as given, with no check that it is an array.
    if (events) body["events"] = *events;
    return body;
}

}  // namespace velotra
