#include "core/Lib/Insight/Data/MivoInsightEventDTO.h"

#include <cmath>
#include <limits>

namespace velotra {
namespace {

// Truncates toward zero; out-of-range and NaN values saturate instead of being undefined.
std::int64_t truncateSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    constexpr double kMax = 9223372036854775807.0;
    if (seconds >= kMax) return std::numeric_limits<std::int64_t>::max();
    if (seconds <= -kMax) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(seconds);
}

}  // namespace

MivoInsightEventDTO::MivoInsightEventDTO(std::int64_t identifier, std::int64_t unitId,
                                         std::optional<std::string> type, std::optional<std::string> name,
                                         std::optional<std::string> attributes, double createdAt)
    : identifier_(identifier),
      unitId_(unitId),
      type_(std::move(type)),
      name_(std::move(name)),
      attributes_(std::move(attributes)),
      createdAt_(createdAt) {}

Json MivoInsightEventDTO::toDictionary() const {
    Json out = Json::object();
    out["unit_id"] = unitId_;
    if (type_) out["type"] = *type_;
    if (name_) out["name"] = *name_;
    out["created_at"] = truncateSeconds(createdAt_);
    if (attributes_) out["attributes"] = *attributes_;
    return out;
}

}  // namespace velotra
