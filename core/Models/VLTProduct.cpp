/*
 * Builds a read-only product from a JSON dictionary: two float prices, an optional category text
 * and the spotlight flag.
 */
#include <velotra/core/Models/VLTProduct.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

VLTProduct::VLTProduct(const Json& d)
    : price_(json::readFloat(d, "price")),
      discountedPrice_(json::readFloat(d, "discounted_price")),
      category_(json::readString(d, "category")),
      isSpotlighted_(json::readBool(d, "is_spotlighted")) {}

}  // namespace velotra
