#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>

namespace velotra {

/// A unit's settings as the campaign API sends them (the reply's "settings").
class VELOTRA_EXPORT MivoUnitSetting {
public:
    MivoUnitSetting() = default;
    /// initWithDictionary: reads "base_reward", "base_init_period",
    /// "base_hour_limit" and "feed_ratio" leniently; anything but an object
    /// reads as an empty dictionary.
    explicit MivoUnitSetting(const Json& dictionary);

    std::int32_t baseReward = 0;
    std::int32_t baseInitPeriod = 0;
    std::int32_t baseHourLimit = 0;
    /// "feed_ratio" as sent: null when absent, normally an object with the
    /// integer entries "ad" and "content".
    Json feedRatio;
};

}  // namespace velotra
