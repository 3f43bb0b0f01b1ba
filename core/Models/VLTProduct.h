#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Json.h>

#include <optional>
#include <string>

namespace velotra {

/// The shopping product of an ad. Read-only.
class VELOTRA_EXPORT VLTProduct {
public:
    /// `initWithDictionary:`. Lenient: anything that is not an object reads as
    /// an empty one (zero prices, no category, not spotlighted).
    explicit VLTProduct(const Json& dictionary);
    VLTProduct() = delete;

    float price() const { return price_; }
    float discountedPrice() const { return discountedPrice_; }
    const std::optional<std::string>& category() const { return category_; }
    bool isSpotlighted() const { return isSpotlighted_; }

private:
    float price_ = 0.0f;
    float discountedPrice_ = 0.0f;
    std::optional<std::string> category_;
    bool isSpotlighted_ = false;
};

}  // namespace velotra
