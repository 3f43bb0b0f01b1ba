/*
 * Reads a unit's settings leniently from the reply's settings object: the three base values
 * through the int32 reader, and feed_ratio copied as it comes.
 */
#include <velotra/core/Lib/Unit/MivoUnitSetting.h>

namespace velotra {

MivoUnitSetting::MivoUnitSetting(const Json& dictionary)
    : baseReward(json::readInt32(dictionary, "base_reward")),
      baseInitPeriod(json::readInt32(dictionary, "base_init_period")),
      baseHourLimit(json::readInt32(dictionary, "base_hour_limit")) {
    // feed_ratio is looked up only when the input is an object; otherwise, or when the key is
    // missing, feedRatio stays null.
    if (dictionary.is_object()) {
        auto it = dictionary.find("feed_ratio");
        if (it != dictionary.end()) feedRatio = *it;
    }
}

}  // namespace velotra
