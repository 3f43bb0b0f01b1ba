/*
 * Tests the mapper's number parsing and its conversions: the leading-number cases, an event turned
 * into a DTO and its upload dictionary, and a DTO turned back into an event.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightEventMapper.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

TEST(InsightMapper, LeadingNumberOfUnitIdText) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // The cases cover plain, padded, signed and empty text, text with no digits, both saturation
    // ends and a stop at a decimal point.
    for (Case c : {Case{"77", 77}, Case{"  42abc", 42}, Case{"-3", -3}, Case{"+8", 8}, Case{"abc", 0}, Case{"", 0},
                   Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}, Case{"1.9", 1}}) {
        EXPECT_EQ(MivoInsightEventMapper::leadingInt32(c.text), c.value) << c.text;
    }
}

TEST(InsightMapper, EventToDtoAndUploadItem) {
    // The unit-id text "12x" gives 12, and the name exercises non-ASCII text.
    MivoInsightEvent withAttributes("12x", "type", "이름", Json{{"k", "v"}, {"n", 1}}, 1700000000);
    auto dto = MivoInsightEventMapper::transformEventToDTO(withAttributes);
    EXPECT_EQ(dto.identifier(), 0);
    EXPECT_EQ(dto.unitId(), 12);
    EXPECT_EQ(dto.attributes(), R"({"k":"v","n":1})");
    EXPECT_EQ(dto.createdAt(), 1700000000.0);
    // The identifier is left out of the upload item, and created_at appears as a whole number.
    Json item = dto.toDictionary();
    EXPECT_EQ(item, (Json{{"unit_id", 12}, {"type", "type"}, {"name", "이름"}, {"created_at", 1700000000},
                          {"attributes", R"({"k":"v","n":1})"}}));

    auto plain = MivoInsightEventMapper::transformEventToDTO(MivoInsightEvent("u", "t", "n", std::nullopt, 5));
    EXPECT_EQ(plain.unitId(), 0);
    EXPECT_FALSE(plain.attributes());
    // Without attributes, the item has no "attributes" key at all.
    EXPECT_FALSE(plain.toDictionary().contains("attributes"));

    // Without a type or name, those keys are left out too, and created-at 10.9 is sent as 10.
    MivoInsightEventDTO bare(3, 9, std::nullopt, std::nullopt, std::nullopt, 10.9);
    EXPECT_EQ(bare.toDictionary(), (Json{{"unit_id", 9}, {"created_at", 10}}));
}

TEST(InsightMapper, DtoBackToEvent) {
    // The unit id is wider than 32 bits, so the check also shows its decimal text comes back
    // exactly.
    MivoInsightEventDTO dto(4, 9007199254740993LL, "t", "n", R"({"a":[1]})", 12.7);
    auto event = MivoInsightEventMapper::transformDtoToEvent(dto);
    EXPECT_EQ(event.unitId(), "9007199254740993");
    EXPECT_EQ(event.createdAt(), 12);
    EXPECT_EQ(event.attributes(), (Json{{"a", {1}}}));
    EXPECT_EQ(event.toDictionary()["unit_id"], "9007199254740993");
    // A JSON array and text that is not JSON both leave the event without attributes.
    for (const char* text : {"[1]", "not json"}) {
        MivoInsightEventDTO other(4, 1, "t", "n", std::string(text), 1);
        EXPECT_FALSE(MivoInsightEventMapper::transformDtoToEvent(other).attributes()) << text;
    }
}

}  // namespace
}  // namespace velotra
