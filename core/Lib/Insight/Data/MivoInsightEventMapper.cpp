/*
 * Converts events between the domain event, the upload DTO and the stored entity. Entity and DTO
 * copy field for field. Converting from the domain event parses the unit-id text as a 32-bit
 * number and serializes the attributes. Converting back prints the number as text, keeps the
 * attributes only if they parse as a JSON object, and makes created-at whole seconds.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightEventMapper.h>

#include <velotra/core/Utils/VLTDictionaryJSON.h>
#include <velotra/core/Utils/VLTJson.h>

#include <cmath>
#include <limits>

namespace velotra {
namespace {

std::optional<std::string> stringify(const std::optional<Json>& attributes) {
    // Both a missing value and a JSON null leave the DTO without attributes.
    if (!attributes || attributes->is_null()) return std::nullopt;
    return jsonStringify(*attributes);
}

}  // namespace

std::int32_t MivoInsightEventMapper::leadingInt32(std::string_view text) {
    std::size_t i = 0;
    // Skips the six ASCII white-space characters before an optional sign.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    // The limit is 2^31, one more than the largest int32, so the negation can still reach the
    // smallest int32. Capping during the scan keeps long digit runs from overflowing int64.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    // Scanning stops at the first non-digit, so "1.9" gives 1 and "42abc" gives 42.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) value = kLimit;  // saturate, keep scanning
    }
    // "-99999999999" caps at 2147483648 and negates to -2147483648, the int32 minimum;
    // "99999999999" stays at 2147483648 and is clamped to 2147483647.
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

MivoInsightEventDTO MivoInsightEventMapper::transformEntityToDto(const MivoInsightEventEntity& e) {
    return MivoInsightEventDTO(e.identifier(), e.unitId(), e.type(), e.name(), e.attributes(), e.createdAt());
}

MivoInsightEventEntity MivoInsightEventMapper::transformDtoToEntity(const MivoInsightEventDTO& d) {
    return MivoInsightEventEntity(d.identifier(), d.unitId(), d.type(), d.name(), d.attributes(), d.createdAt());
}

MivoInsightEventDTO MivoInsightEventMapper::transformEventToDTO(const MivoInsightEvent& event) {
    // Identifier 0 marks an event that has no stored row yet.
    return MivoInsightEventDTO(0, leadingInt32(event.unitId()), event.type(), event.name(),
                               stringify(event.attributes()), static_cast<double>(event.createdAt()));
}

MivoInsightEvent MivoInsightEventMapper::transformDtoToEvent(const MivoInsightEventDTO& dto) {
    std::optional<Json> attributes;
    if (dto.attributes()) {
        // Parsing with exceptions off yields a discarded value on bad text. That value, like an
        // array or a scalar, is not an object, so the attributes stay absent.
        Json parsed = Json::parse(*dto.attributes(), nullptr, false);
        if (parsed.is_object()) attributes = std::move(parsed);
    }
    // A missing type or name becomes empty text, and created-at 12.7 becomes 12.
    return MivoInsightEvent(std::to_string(dto.unitId()), dto.type().value_or(""), dto.name().value_or(""),
                            std::move(attributes), json::saturatingCast<std::int64_t>(dto.createdAt()));
}

}  // namespace velotra
