#pragma once

#include <velotra/core/Lib/Insight/Data/MivoInsightEventDTO.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightEventEntity.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightEvent.h>

#include <cstdint>
#include <string_view>

namespace velotra {

/// Conversions between the event's three shapes.
class MivoInsightEventMapper {
public:
    /// transformEntityToDto: a stored row as an event to upload, field by field.
    static MivoInsightEventDTO transformEntityToDto(const MivoInsightEventEntity& entity);
    /// transformDtoToEntity: an event as the row that stores it, field by field.
    static MivoInsightEventEntity transformDtoToEntity(const MivoInsightEventDTO& dto);
    /// transformEventToDTO: identifier 0; the unit id is the leading decimal number
    /// of the event's unit-id text (32-bit, 0 without one); the attributes become
    /// compact JSON text.
    static MivoInsightEventDTO transformEventToDTO(const MivoInsightEvent& event);
    /// transformDtoToEvent: the unit id as decimal text; attributes parsed back
    /// (absent unless they are a JSON object); created-at truncated to whole seconds.
    static MivoInsightEvent transformDtoToEvent(const MivoInsightEventDTO& dto);

    /// The leading decimal number of a text as a 32-bit integer: leading white
    /// space and one sign allowed, out-of-range values saturate, 0 without digits.
    static std::int32_t leadingInt32(std::string_view text);
};

}  // namespace velotra
