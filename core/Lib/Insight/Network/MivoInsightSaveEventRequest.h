#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velotra {

/// The body of an event upload.
class VELOTRA_EXPORT MivoInsightSaveEventRequest {
public:
    /// initWithVersion:guid:timestamp:
    MivoInsightSaveEventRequest(std::int32_t version, std::optional<std::string> guid, std::int32_t timestamp);

    std::int32_t version() const { return version_; }
    const std::optional<std::string>& guid() const { return guid_; }
    std::int32_t timestamp() const { return timestamp_; }

    std::optional<std::string> userId;
    std::optional<std::string> subUserId;
    std::int32_t appId = 0;
    std::int32_t unitId = 0;
    std::int32_t organizationId = 0;
    std::optional<std::string> ifa;
    std::optional<std::string> udid;
    std::optional<std::string> country;
    std::optional<std::string> deviceOs;
    std::optional<std::string> deviceName;
    std::optional<std::string> deviceResolution;
    std::optional<std::string> sex;
    std::int32_t yearOfBirth = 0;
    std::optional<std::string> carrier;
    /// The upload items (a JSON array), when set.
    std::optional<Json> events;

    /// The body: "version" (decimal text), "timestamp" (number), the texts that
    /// are set, the integers that are not 0 (as decimal text), "events".
    Json toDictionary() const;

private:
    std::int32_t version_;
    std::optional<std::string> guid_;
    std::int32_t timestamp_;
};

}  // namespace velotra
