/*
 * Maps revenue-type names to numbers and back through one fixed array of 18 pairs, which every
 * lookup scans. The std::map view is built from the same array once, on first use.
 */
#include <velotra/core/Models/VLTRevenueTypeMap.h>

#include <array>
#include <string_view>
#include <utility>

namespace velotra {

namespace {

constexpr std::array<std::pair<std::string_view, VLTRevenueType>, 18> kRevenueTypes{{
    {"cpc", 1},   {"cpm", 2},  {"cpv", 3},     {"cpi", 4},     {"cpe", 5},        {"cpa", 6},
    {"cpq", 7},   {"cpy", 8},  {"cpk", 9},     {"cpl", 10},    {"cpinsta", 11},   {"cps", 12},
    {"-cps", -12}, {"cpyoutube", 13}, {"cpcast", 14}, {"cpz", 15}, {"vcpa", 16}, {"cpf", 17},
}};

}  // namespace

const std::map<std::string, VLTRevenueType>& VLTRevenueTypeMap::getRevenueTypeMappingTable() {
    // A function-local static is built on the first call only, and C++ makes that first build
    // thread-safe.
    static const std::map<std::string, VLTRevenueType> table = [] {
        std::map<std::string, VLTRevenueType> t;
        for (const auto& [name, number] : kRevenueTypes) t.emplace(std::string(name), number);
        return t;
    }();
    return table;
}

VLTRevenueType VLTRevenueTypeMap::getRevenueType(const std::optional<std::string>& name) {
    if (!name) return VLTRevenueTypeUnknown;
    // Linear scan with an exact, case-sensitive compare over the 18 entries.
    for (const auto& [n, number] : kRevenueTypes)
        if (n == *name) return number;
    return VLTRevenueTypeUnknown;
}

std::optional<std::string> VLTRevenueTypeMap::getStringType(VLTRevenueType type) {
    for (const auto& [name, number] : kRevenueTypes)
        if (number == type) return std::string(name);
    return std::nullopt;
}

std::optional<std::string> VLTRevenueTypeMap::getStringType(const std::vector<VLTRevenueType>& types) {
    if (types.empty()) return std::nullopt;
    std::string out = "[";
    // first puts commas only between written names, so a skipped number leaves no stray comma:
    // {12, 99, 4} gives ["cps","cpi"].
    bool first = true;
    for (VLTRevenueType type : types) {
        auto name = getStringType(type);
        if (!name) continue;
        if (!first) out += ',';
        out += '"';
        out += *name;
        out += '"';
        first = false;
    }
    out += ']';
    return out;
}

bool VLTRevenueTypeMap::isActionType(VLTRevenueType type) {
    // A range test, not a table lookup: "-cps" (-12) and "cpy" (8) are not action types.
    return type >= 4 && type <= 17 && type != 8;
}

}  // namespace velotra
