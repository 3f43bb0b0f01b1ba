#pragma once

#include <velotra/VelotraExport.h>

#include <cstdint>

namespace velotra {

/// The feed settings of an ad unit: how many ads and how many articles make
/// one round of a mixed feed page. 1:1 until the unit's settings are known.
class VELOTRA_EXPORT VLTUnitSetting {
public:
    /// The plain initialiser: 1 and 1.
    VLTUnitSetting() = default;
    /// initWithFeedAdRatio:feedArticleRatio:
    VLTUnitSetting(std::uint64_t feedAdRatio, std::uint64_t feedArticleRatio)
        : feedAdRatio_(feedAdRatio), feedArticleRatio_(feedArticleRatio) {}

    std::uint64_t feedAdRatio() const { return feedAdRatio_; }
    std::uint64_t feedArticleRatio() const { return feedArticleRatio_; }

private:
    std::uint64_t feedAdRatio_ = 1;
    std::uint64_t feedArticleRatio_ = 1;
};

}  // namespace velotra
