/*
 * Builds the upload item for a stored or pending insight event. The identifier is never written,
 * and absent optional fields are left out rather than set to null.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightEventDTO.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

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
    // Written as whole seconds through a saturating cast, so a value outside the int64 range is
    // clamped instead of overflowing.
    out["created_at"] = json::saturatingCast<std::int64_t>(createdAt_);
    // The attributes stay JSON text and are sent as a string, not as a nested object.
    if (attributes_) out["attributes"] = *attributes_;
    return out;
}

}  // namespace velotra
