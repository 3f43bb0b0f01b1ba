/*
 * Reads the three redemption settings from a JSON dictionary through the lenient json readers.
 */
#include <velotra/core/Lib/Point/MivoPointAppConfig.h>

namespace velotra {

MivoPointAppConfig::MivoPointAppConfig(const Json& dictionary)
    : minRedeemAmount_(json::readInt32(dictionary, "min_redeem_amount")),
      autoRedeem_(json::readBool(dictionary, "auto_redeem")),
      pointRate_(json::readInt32(dictionary, "point_rate")) {}

}  // namespace velotra
