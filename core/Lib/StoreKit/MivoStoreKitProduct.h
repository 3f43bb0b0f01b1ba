#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/UI/StoreProductViewController.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/Foundation/UUID.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velotra {

/// The ad-network attribution parameters of an app-store product, read from a
/// store-product link ("kestrad://appstore?itunes_item_id=...&...") or from the
/// JSON reply of an ad's store-product URL, and turned into the store sheet's
/// parameters.
///
/// Keys (link query names and reply keys): "version", "adnetwork_id",
/// "campaign_id", "itunes_item_id", "nonce", "source_app_id", "timestamp",
/// "signature".
class VELOTRA_EXPORT MivoStoreKitProduct {
public:
    static constexpr const char* kScheme = "kestrad";
    static constexpr const char* kHost = "appstore";

    MivoStoreKitProduct() = default;

    /// initWithDictionary: reads the eight keys. A text value is kept as it
    /// is, a number becomes its decimal text, anything else (and anything but
    /// an object) counts as absent. The nonce is kept only when it is UUID text.
    explicit MivoStoreKitProduct(const Json& dictionary);

    /// productWithDictionary: a product read from `dictionary` as the constructor reads it.
    static std::shared_ptr<MivoStoreKitProduct> productWithDictionary(const Json& dictionary);

    /// canTransformURL: whether the URL is a store-product link: scheme
    /// "kestrad" and host "appstore", compared exactly (case-sensitive).
    /// Text that is not a URL is not a link.
    static bool canTransformURL(const platform::URL& url);
    static bool canTransformURL(std::string_view url);

    /// productWithURL: the product of a store-product link, nil for any other
    /// URL. The query items are read in order; a later item of the same name
    /// replaces an earlier one, and an item without a value removes it.
    static std::shared_ptr<MivoStoreKitProduct> productWithURL(const platform::URL& url);
    static std::shared_ptr<MivoStoreKitProduct> productWithURL(std::string_view url);

    /// transformToSKStoreProductParameters: the store sheet's parameters; a
    /// field without a value is left out.
    platform::StoreProductParameters transformToSKStoreProductParameters() const;

    std::optional<std::string> version;
    std::optional<std::string> adNetworkId;
    std::optional<std::string> campaignId;
    std::optional<std::string> itunesItemId;
    std::optional<platform::UUID> nonce;
    std::optional<std::string> sourceAppId;
    std::optional<std::string> timestamp;
    std::optional<std::string> signature;
};

}  // namespace velotra
