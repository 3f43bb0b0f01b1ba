#pragma once

#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velotra {

/// One tracked event as the facade makes it.
class MivoInsightEvent {
public:
    /// initWithUnitId:type:name:attributes:createdAt: (also eventWithUnitId:...).
    /// `attributes` is a dictionary; a JSON null counts as none.
    MivoInsightEvent(std::string unitId, std::string type, std::string name,
                     std::optional<Json> attributes, std::int64_t createdAt);

    const std::string& unitId() const { return unitId_; }
    const std::string& type() const { return type_; }
    const std::string& name() const { return name_; }
    const std::optional<Json>& attributes() const { return attributes_; }
    /// Whole seconds since 1970.
    std::int64_t createdAt() const { return createdAt_; }

    /// {"unit_id": text, "type", "name", "created_at": number, "attributes" (when present)}.
    Json toDictionary() const;

private:
    std::string unitId_;
    std::string type_;
    std::string name_;
    std::optional<Json> attributes_;
    std::int64_t createdAt_;
};

}  // namespace velotra
