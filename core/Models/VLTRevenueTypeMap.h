#pragma once

#include <velotra/VelotraExport.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The kind of action an ad's advertiser pays for, as the campaign API's
/// revenue-type names number them ("cpc" 1 ... "cpf" 17, "-cps" -12); 0 unknown.
using VLTRevenueType = std::int32_t;
inline constexpr VLTRevenueType VLTRevenueTypeUnknown = 0;

/// The one table between revenue-type names and numbers. Names match exactly
/// (case counts); each name has one number and each number one name.
class VELOTRA_EXPORT VLTRevenueTypeMap {
public:
    VLTRevenueTypeMap() = delete;

    /// `getRevenueTypeMappingTable`: name to number.
    static const std::map<std::string, VLTRevenueType>& getRevenueTypeMappingTable();

    /// `getRevenueTypeFromString:` - the number of a name; 0 for an unknown or nil name.
    static VLTRevenueType getRevenueType(const std::optional<std::string>& name);

    /// `getStringTypeFromRevenueType:` - the name of a number; nil when none has it.
    static std::optional<std::string> getStringType(VLTRevenueType type);

    /// `getStringTypeFromRevenueTypes:` - the revenue-type filter of an ad
    /// request: each name in double quotes, joined by ",", in "[" "]", in list
    /// order (12, 4 gives ["cps","cpi"]). Nil for an empty list. Numbers without
    /// a name are left out (a list of only such numbers gives "[]").
    static std::optional<std::string> getStringType(const std::vector<VLTRevenueType>& types);

    /// `isActionType:` - the user must act in the advertiser's app or page:
    /// true exactly for 4 to 17 except 8.
    static bool isActionType(VLTRevenueType type);
};

}  // namespace velotra
