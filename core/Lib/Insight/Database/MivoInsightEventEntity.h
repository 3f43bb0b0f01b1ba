#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velotra {

/// One row of the "events" table.
class MivoInsightEventEntity {
public:
    /// initWithIdentifier:unitId:type:name:attributes:createdAt:
    MivoInsightEventEntity(std::int64_t identifier, std::int64_t unitId, std::optional<std::string> type,
                           std::optional<std::string> name, std::optional<std::string> attributes,
                           double createdAt);

    /// Row id (64-bit); 0 for a row not yet stored.
    std::int64_t identifier() const { return identifier_; }
    std::int64_t unitId() const { return unitId_; }
    const std::optional<std::string>& type() const { return type_; }
    const std::optional<std::string>& name() const { return name_; }
    /// JSON text, or none (NULL in the table).
    const std::optional<std::string>& attributes() const { return attributes_; }
    /// Seconds since 1970.
    double createdAt() const { return createdAt_; }

    bool operator==(const MivoInsightEventEntity&) const = default;

private:
    std::int64_t identifier_;
    std::int64_t unitId_;
    std::optional<std::string> type_;
    std::optional<std::string> name_;
    std::optional<std::string> attributes_;
    double createdAt_;
};

}  // namespace velotra
