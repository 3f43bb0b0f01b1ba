#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTRevenueTypeMap.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The filter of an ad request: page size, revenue types and shopping
/// category. A read-only value.
class VELOTRA_EXPORT VLTAdLoaderParams {
public:
    /// `initWithSize:revenueTypes:cpsCategory:` (also `paramsWithSize:revenueTypes:cpsCategory:`).
    /// A nil size sends no "size"; empty revenue types send no filter.
    VLTAdLoaderParams(std::optional<std::uint64_t> size, std::vector<VLTRevenueType> revenueTypes,
                      std::optional<std::string> cpsCategory)
        : size_(size), revenueTypes_(std::move(revenueTypes)), cpsCategory_(std::move(cpsCategory)) {}

    const std::optional<std::uint64_t>& size() const { return size_; }
    const std::vector<VLTRevenueType>& revenueTypes() const { return revenueTypes_; }
    const std::optional<std::string>& cpsCategory() const { return cpsCategory_; }

private:
    std::optional<std::uint64_t> size_;
    std::vector<VLTRevenueType> revenueTypes_;
    std::optional<std::string> cpsCategory_;
};

}  // namespace velotra
