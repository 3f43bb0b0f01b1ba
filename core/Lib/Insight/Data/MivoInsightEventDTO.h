#pragma once

#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velotra {

/// An event as the data sources pass it around (a stored row, or one not yet
/// stored with identifier 0).
class MivoInsightEventDTO {
public:
    /// initWithIdentifier:unitId:type:name:attributes:createdAt:
    MivoInsightEventDTO(std::int64_t identifier, std::int64_t unitId, std::optional<std::string> type,
                        std::optional<std::string> name, std::optional<std::string> attributes,
                        double createdAt);

    /// Row id (64-bit); 0 for an event not yet stored.
    std::int64_t identifier() const { return identifier_; }
    std::int64_t unitId() const { return unitId_; }
    const std::optional<std::string>& type() const { return type_; }
    const std::optional<std::string>& name() const { return name_; }
    /// The attributes as JSON text.
    const std::optional<std::string>& attributes() const { return attributes_; }
    /// Seconds since 1970.
    double createdAt() const { return createdAt_; }

    /// The upload item: "unit_id" (number), "type", "name" (each only when present),
    /// "created_at" (whole seconds) and "attributes" (the JSON text, only when present).
    Json toDictionary() const;

    bool operator==(const MivoInsightEventDTO&) const = default;

private:
    std::int64_t identifier_;
    std::int64_t unitId_;
    std::optional<std::string> type_;
    std::optional<std::string> name_;
    std::optional<std::string> attributes_;
    double createdAt_;
};

}  // namespace velotra
