/*
 * Reads attribution parameters from a JSON object or from a store-product link and writes them out
 * as store sheet parameters. A link is first turned into a JSON object of its query items, so both
 * sources go through the same constructor and the same value rules.
 */
#include <velotra/core/Lib/StoreKit/MivoStoreKitProduct.h>

namespace velotra {
namespace {

namespace key = platform::store_product_parameter;

}  // namespace

// Missing keys leave fields absent. The nonce is set in the body because it needs UUID parsing;
// text that does not parse leaves it absent.
MivoStoreKitProduct::MivoStoreKitProduct(const Json& dictionary)
    : version(json::readString(dictionary, "version")),
      adNetworkId(json::readString(dictionary, "adnetwork_id")),
      campaignId(json::readString(dictionary, "campaign_id")),
      itunesItemId(json::readString(dictionary, "itunes_item_id")),
      sourceAppId(json::readString(dictionary, "source_app_id")),
      timestamp(json::readString(dictionary, "timestamp")),
      signature(json::readString(dictionary, "signature")) {
    if (auto text = json::readString(dictionary, "nonce")) nonce = platform::UUID::parse(*text);
}

std::shared_ptr<MivoStoreKitProduct> MivoStoreKitProduct::productWithDictionary(const Json& dictionary) {
    return std::make_shared<MivoStoreKitProduct>(dictionary);
}

bool MivoStoreKitProduct::canTransformURL(const platform::URL& url) {
    return url.scheme() == kScheme && url.host() == kHost;
}

bool MivoStoreKitProduct::canTransformURL(std::string_view url) {
    auto parsed = platform::URL::parse(url);
    return parsed && canTransformURL(*parsed);
}

std::shared_ptr<MivoStoreKitProduct> MivoStoreKitProduct::productWithURL(const platform::URL& url) {
    if (!canTransformURL(url)) return nullptr;
    // Example: ?campaign_id=1&campaign_id=7 leaves "7", and a trailing bare campaign_id then
    // erases it. Names outside the eight keys are stored here but never read.
    Json dictionary = Json::object();
    if (auto items = url.queryItems()) {
        for (const auto& item : *items) {
            if (item.value) {
                dictionary[item.name] = *item.value;
            } else {
                dictionary.erase(item.name);
            }
        }
    }
    // Every value built from a link is text, so link values are kept exactly as they are.
    return productWithDictionary(dictionary);
}

std::shared_ptr<MivoStoreKitProduct> MivoStoreKitProduct::productWithURL(std::string_view url) {
    auto parsed = platform::URL::parse(url);
    if (!parsed) return nullptr;
    return productWithURL(*parsed);
}

platform::StoreProductParameters MivoStoreKitProduct::transformToSKStoreProductParameters() const {
    platform::StoreProductParameters parameters;
    // Only absent fields are skipped; an empty value such as version= is kept as an empty string.
    auto put = [&parameters](const char* name, const std::optional<std::string>& value) {
        if (value) parameters[name] = *value;
    };
    put(key::kAdNetworkVersion, version);
    put(key::kAdNetworkIdentifier, adNetworkId);
    put(key::kAdNetworkCampaignIdentifier, campaignId);
    put(key::kITunesItemIdentifier, itunesItemId);
    // The nonce goes in as a UUID, not as text.
    if (nonce) parameters[key::kAdNetworkNonce] = *nonce;
    put(key::kAdNetworkSourceAppStoreIdentifier, sourceAppId);
    put(key::kAdNetworkTimestamp, timestamp);
    put(key::kAdNetworkAttributionSignature, signature);
    return parameters;
}

}  // namespace velotra
