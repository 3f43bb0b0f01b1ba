/*
 * Checks the revenue-type table in both directions, the action-type range and the request filter
 * text.
 */
#include <velotra/core/Models/VLTRevenueTypeMap.h>

#include <gtest/gtest.h>

#include <set>

namespace velotra {
namespace {

TEST(VLTRevenueTypeMap, NamesAndNumbersMapBothWaysExactly) {
    const auto& table = VLTRevenueTypeMap::getRevenueTypeMappingTable();
    EXPECT_EQ(table.size(), 18u);
    std::set<VLTRevenueType> numbers;
    for (const auto& [name, number] : table) {
        EXPECT_EQ(VLTRevenueTypeMap::getRevenueType(name), number) << name;
        EXPECT_EQ(VLTRevenueTypeMap::getStringType(number), name) << number;
        numbers.insert(number);
    }
    // Map keys are already unique, so equal counts here also show that no number is shared by two
    // names.
    EXPECT_EQ(numbers.size(), table.size());
    EXPECT_EQ(table.at("cps"), 12);
    EXPECT_EQ(table.at("-cps"), -12);
    EXPECT_EQ(table.at("cpf"), 17);

    // Case and leading spaces count: near-miss names and nil read as 0, and neither 0 nor 18 has a
    // name.
    EXPECT_EQ(VLTRevenueTypeMap::getRevenueType("CPC"), 0);
    EXPECT_EQ(VLTRevenueTypeMap::getRevenueType(" cpc"), 0);
    EXPECT_EQ(VLTRevenueTypeMap::getRevenueType(std::nullopt), 0);
    EXPECT_EQ(VLTRevenueTypeMap::getStringType(0), std::nullopt);
    EXPECT_EQ(VLTRevenueTypeMap::getStringType(18), std::nullopt);
}

TEST(VLTRevenueTypeMap, ActionTypesAreFourToSeventeenButEight) {
    // Sweeps from -13 to 19 to cover both edges of the range and the negative "-cps" number.
    for (VLTRevenueType type = -13; type <= 19; ++type) {
        bool expected = type >= 4 && type <= 17 && type != 8;
        EXPECT_EQ(VLTRevenueTypeMap::isActionType(type), expected) << type;
    }
    EXPECT_FALSE(VLTRevenueTypeMap::isActionType(-12));
}

TEST(VLTRevenueTypeMap, RequestFilter) {
    // Each pair is an input list and its expected filter text; an empty list gives nil, but a list
    // of only unnamed numbers gives "[]".
    const std::vector<std::pair<std::vector<VLTRevenueType>, std::optional<std::string>>> cases = {
        {{}, std::nullopt},
        {{12}, R"(["cps"])"},
        {{12, 4}, R"(["cps","cpi"])"},
        {{-12, 1}, R"(["-cps","cpc"])"},
        {{12, 99, 4}, R"(["cps","cpi"])"},  // a number without a name is left out
        {{99}, "[]"},
    };
    for (const auto& [types, expected] : cases) {
        EXPECT_EQ(VLTRevenueTypeMap::getStringType(types), expected);
    }
}

}  // namespace
}  // namespace velotra
