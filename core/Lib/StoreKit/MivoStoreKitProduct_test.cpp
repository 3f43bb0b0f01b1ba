/*
 * Tests the product's reading rules against tables: which URLs count as store-product links and
 * which fields each one yields, how reply values of each JSON type become fields, and that the
 * sheet parameters hold exactly the present fields. Fields flattens a product to optional strings,
 * so every case is compared by one helper, expectFields, which labels each failure with its URL or
 * reply.
 */
#include <velotra/core/Lib/StoreKit/MivoStoreKitProduct.h>

#include <gtest/gtest.h>

using namespace velotra;
namespace key = velotra::platform::store_product_parameter;

namespace {

// Upper-case text. The links carry the same nonce in lower case, so a match shows the value was
// parsed and printed again by uuidString rather than kept as text.
constexpr const char* kNonce = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
// All eight keys appear once each. The signature is percent-escaped so the tables can check that
// query values come back decoded, as kAllFields shows.
const std::string kAllItems =
    "version=4.0&adnetwork_id=net.example.skadnetwork&campaign_id=42&itunes_item_id=1234567890"
    "&nonce=e621e1f8-c36c-495a-93fc-0c247a3e6e5f&source_app_id=987654321&timestamp=1700000000000"
    "&signature=MEQCI%2Bab%2F%3D";

struct Fields {
    std::optional<std::string> version, adNetworkId, campaignId, itunesItemId, nonce, sourceAppId, timestamp,
        signature;
};

Fields fieldsOf(const MivoStoreKitProduct& p) {
    return {p.version,     p.adNetworkId, p.campaignId, p.itunesItemId,
            p.nonce ? std::optional<std::string>(p.nonce->uuidString()) : std::nullopt,
            p.sourceAppId, p.timestamp,   p.signature};
}

void expectFields(const MivoStoreKitProduct& p, const Fields& e, const std::string& label) {
    Fields f = fieldsOf(p);
    EXPECT_EQ(f.version, e.version) << label;
    EXPECT_EQ(f.adNetworkId, e.adNetworkId) << label;
    EXPECT_EQ(f.campaignId, e.campaignId) << label;
    EXPECT_EQ(f.itunesItemId, e.itunesItemId) << label;
    EXPECT_EQ(f.nonce, e.nonce) << label;
    EXPECT_EQ(f.sourceAppId, e.sourceAppId) << label;
    EXPECT_EQ(f.timestamp, e.timestamp) << label;
    EXPECT_EQ(f.signature, e.signature) << label;
}

const Fields kAllFields{"4.0",        "net.example.skadnetwork", "42",  "1234567890", kNonce,
                        "987654321", "1700000000000",           "MEQCI+ab/="};

}  // namespace

TEST(MivoStoreKitProductTest, LinksTable) {
    // Variants of kAllFields: a later campaign_id wins, a bad nonce is dropped, and a bare
    // campaign_id removes the earlier value.
    Fields repeated = kAllFields;
    repeated.campaignId = "7";
    Fields badNonce = kAllFields;
    badNonce.nonce.reset();
    Fields withoutCampaign = kAllFields;
    withoutCampaign.campaignId.reset();

    // Only scheme and host matter: path and fragment are ignored. A different host, a change of
    // case, another scheme, a missing //, text with a space or empty text each give no product. A
    // link without any known item gives a product with every field absent.
    struct Case {
        std::string url;
        std::optional<Fields> expected;  // nil: not a store-product link
    } cases[] = {
        {"kestrad://appstore?" + kAllItems, kAllFields},
        {"kestrad://appstore/any/path?" + kAllItems + "#x", kAllFields},
        {"kestrad://appstore?" + kAllItems + "&campaign_id=7", repeated},
        {"kestrad://appstore?campaign_id=1&" + kAllItems + "&campaign_id", withoutCampaign},
        {"kestrad://appstore?" + kAllItems + "&nonce=not-a-uuid", badNonce},
        {"kestrad://appstore", Fields{}},
        {"kestrad://appstore?unknown=1", Fields{}},
        {"kestrad://play?" + kAllItems, std::nullopt},
        {"kestrad://AppStore?" + kAllItems, std::nullopt},
        {"KESTRAD://appstore?" + kAllItems, std::nullopt},
        {"Kestrad://appstore?" + kAllItems, std::nullopt},
        {"https://appstore?" + kAllItems, std::nullopt},
        {"kestrad:appstore?" + kAllItems, std::nullopt},
        {"kestrad://appstore?a b", std::nullopt},
        {"", std::nullopt},
    };
    // canTransformURL and productWithURL must agree on every case. The ASSERT ends the test at the
    // first disagreement, so a null product is never dereferenced.
    for (const auto& c : cases) {
        EXPECT_EQ(MivoStoreKitProduct::canTransformURL(c.url), c.expected.has_value()) << c.url;
        auto product = MivoStoreKitProduct::productWithURL(c.url);
        ASSERT_EQ(product != nullptr, c.expected.has_value()) << c.url;
        if (product) expectFields(*product, *c.expected, c.url);
    }
}

// One reply with a value of each kind: 2.2 becomes "2.2", and 42 and a 13-digit integer become
// their digits, while true, an object and null leave their fields absent.
TEST(MivoStoreKitProductTest, ReplyValuesTable) {
    // Numbers become decimal text; other non-text values count as absent.
    Json reply = {{"version", 2.2},       {"adnetwork_id", "net.example"}, {"campaign_id", 42},
                  {"itunes_item_id", 1234567890123LL}, {"nonce", kNonce}, {"source_app_id", true},
                  {"timestamp", Json::object()},       {"signature", nullptr}};
    MivoStoreKitProduct product(reply);
    Fields expected{"2.2",        "net.example", "42",         "1234567890123", kNonce,
                    std::nullopt, std::nullopt,  std::nullopt};
    expectFields(product, expected, "mixed reply");

    // A number, UUID text without hyphens and an array are each rejected as a nonce.
    for (const Json& nonce : {Json(12345), Json("E621E1F8C36C495A93FC0C247A3E6E5F"), Json(Json::array())}) {
        EXPECT_FALSE(MivoStoreKitProduct(Json{{"nonce", nonce}}).nonce) << nonce.dump();
    }
    // A reply that is not an object still gives a product, not null, with every field absent.
    for (const Json& notAnObject : {Json::array({1, 2}), Json("text"), Json(nullptr)}) {
        expectFields(*MivoStoreKitProduct::productWithDictionary(notAnObject), Fields{}, notAnObject.dump());
    }
}

TEST(MivoStoreKitProductTest, SheetParametersHoldExactlyThePresentValues) {
    auto full = MivoStoreKitProduct::productWithURL("kestrad://appstore?" + kAllItems);
    ASSERT_TRUE(full);
    platform::StoreProductParameters expected = {
        {key::kAdNetworkVersion, std::string("4.0")},
        {key::kAdNetworkIdentifier, std::string("net.example.skadnetwork")},
        {key::kAdNetworkCampaignIdentifier, std::string("42")},
        {key::kITunesItemIdentifier, std::string("1234567890")},
        {key::kAdNetworkNonce, *platform::UUID::parse(kNonce)},
        {key::kAdNetworkSourceAppStoreIdentifier, std::string("987654321")},
        {key::kAdNetworkTimestamp, std::string("1700000000000")},
        {key::kAdNetworkAttributionSignature, std::string("MEQCI+ab/=")},
    };
    EXPECT_EQ(full->transformToSKStoreProductParameters(), expected);

    // nonce=bad is left out of the parameters and version= is kept as an empty string, so the map
    // holds just two entries.
    auto partial = MivoStoreKitProduct::productWithURL("kestrad://appstore?itunes_item_id=1&nonce=bad&version=");
    ASSERT_TRUE(partial);
    platform::StoreProductParameters expectedPartial = {
        {key::kITunesItemIdentifier, std::string("1")},
        {key::kAdNetworkVersion, std::string("")},
    };
    EXPECT_EQ(partial->transformToSKStoreProductParameters(), expectedPartial);
}
