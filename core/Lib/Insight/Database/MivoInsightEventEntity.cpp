/*
 * Stores each argument as given and moves the three optional strings in; an identifier of 0 marks
 * an event that has not been stored yet.
 */
#include <velotra/core/Lib/Insight/Database/MivoInsightEventEntity.h>

namespace velotra {

MivoInsightEventEntity::MivoInsightEventEntity(std::int64_t identifier, std::int64_t unitId,
                                               std::optional<std::string> type, std::optional<std::string> name,
                                               std::optional<std::string> attributes, double createdAt)
    : identifier_(identifier),
      unitId_(unitId),
      type_(std::move(type)),
      name_(std::move(name)),
      attributes_(std::move(attributes)),
      createdAt_(createdAt) {}

}  // namespace velotra
