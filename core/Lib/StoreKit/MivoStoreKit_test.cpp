/*
 * Tests MivoStoreKit's static check on store links and its presentation of the store product sheet
 * on a host view controller. kLink carries all eight store parameters in its query string.
 * presentedSheet reads back what the host presented, cast to the sheet type. The cases show three
 * things. Only the lower-case kestrad appstore link counts, whatever system version the device
 * reports. Opening presents one animated sheet delegated to the kit. A product with missing values
 * still opens with the values it has.
 */
#include <velotra/core/Lib/StoreKit/MivoStoreKit.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

#include <gtest/gtest.h>

using namespace velotra;
namespace key = velotra::platform::store_product_parameter;

namespace {

const std::string kLink =
    "kestrad://appstore?version=4.0&adnetwork_id=net.example&campaign_id=42&itunes_item_id=1234567890"
    "&nonce=E621E1F8-C36C-495A-93FC-0C247A3E6E5F&source_app_id=987654321&timestamp=1700000000000"
    "&signature=sig";

std::shared_ptr<platform::StoreProductViewController> presentedSheet(const platform::ViewController& host) {
    // The cast gives null when nothing or some other controller was presented, so tests can assert
    // on the result directly.
    return std::dynamic_pointer_cast<platform::StoreProductViewController>(host.presentedViewController());
}

}  // namespace

TEST(MivoStoreKitTest, CanOpenStoreLinksOnTheDefaultDevice) {
    // The default device reports the distribution's own version (such as 12),
    // which says nothing about the store sheet: store links open anyway.
    EXPECT_TRUE(MivoStoreKit::canOpenURL(kLink)) << platform::Services::device()->systemVersion();
    auto host = std::make_shared<platform::ViewController>();
    std::make_shared<MivoStoreKit>()->openURL(kLink, host);
    EXPECT_TRUE(presentedSheet(*host));
}

TEST(MivoStoreKitTest, CanOpenOnlyStoreLinksWhateverTheReportedVersion) {
    struct Case {
        const char* systemVersion;
        std::string url;
        bool expected;
    } cases[] = {
        {"12", kLink, true},
        {"13.7", kLink, true},
        {"17.2", kLink, true},
        {"17.2", "https://apps.example.com/app/id1234567890", false},
        {"17.2", "kestrad://landing?itunes_item_id=1", false},
        {"12", "KESTRAD://appstore?itunes_item_id=1", false},
    };
    for (const auto& c : cases) {
        // Each case sets the version before checking, so the same link is judged under 12, 13.7
        // and 17.2.
        platform::Services::device()->setSystemVersion(c.systemVersion);
        EXPECT_EQ(MivoStoreKit::canOpenURL(c.url), c.expected) << c.systemVersion << " " << c.url;
    }
}

TEST(MivoStoreKitTest, OpeningPresentsTheSheetWithTheLinksParameters) {
    auto host = std::make_shared<platform::ViewController>();
    auto storeKit = std::make_shared<MivoStoreKit>();

    storeKit->openURL(kLink, host);

    auto sheet = presentedSheet(*host);
    ASSERT_TRUE(sheet);
    // Exactly one presentation is recorded, and it was animated.
    ASSERT_EQ(host->presentationHistory().size(), 1u);
    EXPECT_TRUE(host->presentationHistory()[0].animated);
    // The sheet's delegate is the kit that opened it.
    EXPECT_EQ(sheet->delegate(), storeKit);
    ASSERT_TRUE(sheet->parameters());
    // The parameters equal the ones converted from the product parsed out of the same link, and
    // all eight arrive.
    EXPECT_EQ(*sheet->parameters(), MivoStoreKitProduct::productWithURL(kLink)->transformToSKStoreProductParameters());
    EXPECT_EQ(sheet->parameters()->size(), 8u);
    // The sheet finishes loading only once the main run loop has drained.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(sheet->loadState(), platform::StoreProductViewController::LoadState::Loaded);

    sheet->finish();  // the user closes it: the sheet goes away by itself
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST(MivoStoreKitTest, NothingOpensForOtherLinksOrWithoutAHost) {
    auto host = std::make_shared<platform::ViewController>();
    auto storeKit = std::make_shared<MivoStoreKit>();

    // An upper-case scheme, a null host and a null product each return without presenting
    // anything.
    storeKit->openURL("KESTRAD://appstore?itunes_item_id=1", host);
    storeKit->openURL("kestrad://appstore?itunes_item_id=1", nullptr);
    storeKit->openWithStoreKitProduct(nullptr, host);

    EXPECT_TRUE(host->presentationHistory().empty());
}

TEST(MivoStoreKitTest, AProductWithMissingValuesStillOpensWithThePresentOnes) {
    auto host = std::make_shared<platform::ViewController>();
    auto product = std::make_shared<MivoStoreKitProduct>(
        Json{{"itunes_item_id", 1234567890}, {"nonce", "not-a-uuid"}, {"campaign_id", 42}});

    std::make_shared<MivoStoreKit>()->openWithStoreKitProduct(product, host);

    auto sheet = presentedSheet(*host);
    ASSERT_TRUE(sheet);
    platform::StoreProductParameters expected = {
        {key::kITunesItemIdentifier, std::string("1234567890")},
        {key::kAdNetworkCampaignIdentifier, std::string("42")},
    };
    EXPECT_EQ(*sheet->parameters(), expected);
}
