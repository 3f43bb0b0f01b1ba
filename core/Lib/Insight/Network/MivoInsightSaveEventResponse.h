#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The reply to an event upload.
class VELOTRA_EXPORT MivoInsightSaveEventResponse {
public:
    /// initWithDictionary: "result", "putCount", "event_period", "event_type_filter"
    /// (text entries only; empty when missing or not a list).
    explicit MivoInsightSaveEventResponse(const Json& dictionary);

    const std::optional<std::string>& result() const { return result_; }
    std::int32_t putCount() const { return putCount_; }
    std::int32_t eventPeriod() const { return eventPeriod_; }
    const std::vector<std::string>& eventTypeFilter() const { return eventTypeFilter_; }

    /// Whether the batch was accepted ("result" is exactly "Success").
    bool isSuccess() const { return result_ == "Success"; }

private:
    std::optional<std::string> result_;
    std::int32_t putCount_;
    std::int32_t eventPeriod_;
    std::vector<std::string> eventTypeFilter_;
};

}  // namespace velotra
