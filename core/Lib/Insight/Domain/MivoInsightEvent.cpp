/*
 * Holds one tracked event and turns it into a JSON dictionary, leaving out attributes when there
 * are none.
 */
#include <velotra/core/Lib/Insight/Domain/MivoInsightEvent.h>

namespace velotra {

MivoInsightEvent::MivoInsightEvent(std::string unitId, std::string type, std::string name,
                                   std::optional<Json> attributes, std::int64_t createdAt)
    : unitId_(std::move(unitId)),
      type_(std::move(type)),
      name_(std::move(name)),
      attributes_(attributes && !attributes->is_null() ? std::move(attributes) : std::nullopt),
      createdAt_(createdAt) {}

Json MivoInsightEvent::toDictionary() const {
    Json out = Json::object();
    out["unit_id"] = unitId_;
    out["type"] = type_;
    out["name"] = name_;
    out["created_at"] = createdAt_;
    if (attributes_) out["attributes"] = *attributes_;
    return out;
}

}  // namespace velotra
