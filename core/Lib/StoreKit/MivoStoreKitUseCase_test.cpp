/*
 * Tests the store-product use case end to end, over a real service implementation and a loopback
 * HTTP server. Each test registers a canned reply for a path. Then fetch builds a fresh use case,
 * starts the request and pumps the run loop until the returned signal settles. The cases cover
 * three outcomes. A JSON object reply becomes a product whose numeric fields are turned into text.
 * Bodies that are not an object fail with the use case's own error. An HTTP failure arrives as the
 * raw platform error rather than as a wrapped VLTError.
 */
#include <velotra/core/Lib/StoreKit/MivoStoreKitUseCase.h>

#include <velotra/core/Lib/StoreKit/MivoStoreKitServiceApiVLTRequestImpl.h>
#include <velotra/core/Network/VLTError.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

using namespace velotra;
using Product = std::shared_ptr<MivoStoreKitProduct>;

namespace {

class MivoStoreKitUseCaseTest : public ::testing::Test {
protected:
    // The use case over the service over a new request without base URL, as the provider builds it.
    platform::Signal<Product> fetch(const std::string& path) {
        // A new use case and service are built on every fetch, so nothing carries over between the
        // calls that one test makes.
        MivoStoreKitUseCase useCase(
            std::make_shared<MivoStoreKitServiceApiVLTRequestImpl>(VLTRequest::requestWithoutBaseUrl()));
        auto signal = useCase.getStoreKitProduct(server.url(path));
        // Checking before pumping shows that the reply is delivered later; a signal settled inside
        // getStoreKitProduct would fail this check.
        EXPECT_FALSE(signal.isSettled());  // never inside the call
        // If the signal never settles, a failure is recorded but the signal is still returned, so
        // the caller's asserts report what is missing.
        EXPECT_TRUE(velotra::testing::pumpUntil([&] { return signal.isSettled(); }));
        return signal;
    }

    velotra::testing::LoopbackServer server;
};

}  // namespace

TEST_F(MivoStoreKitUseCaseTest, AnObjectReplyBecomesTheProductWithNumbersAsText) {
    server.on("GET", "/store/products/1").respondJson(200, Json{{"version", "4.0"},
                                                                 {"adnetwork_id", "net.example"},
                                                                 {"campaign_id", 42},
                                                                 {"itunes_item_id", 1234567890},
                                                                 {"nonce", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                                                                 {"source_app_id", 987654321},
                                                                 {"timestamp", 1700000000000LL},
                                                                 {"signature", "sig"}});
    auto signal = fetch("/store/products/1");

    ASSERT_TRUE(signal.value());
    Product product = *signal.value();
    ASSERT_TRUE(product);
    EXPECT_EQ(product->version, "4.0");
    EXPECT_EQ(product->adNetworkId, "net.example");
    // JSON numbers come back as their decimal text, so 42 becomes "42"; the product keeps every
    // parameter as a string.
    EXPECT_EQ(product->campaignId, "42");
    EXPECT_EQ(product->itunesItemId, "1234567890");
    ASSERT_TRUE(product->nonce);
    // The nonce is parsed into a UUID object, and uuidString gives it back in the same upper-case
    // form.
    EXPECT_EQ(product->nonce->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(product->sourceAppId, "987654321");
    EXPECT_EQ(product->timestamp, "1700000000000");
    EXPECT_EQ(product->signature, "sig");

    // The store-product URL is the server's: no default parameters are added to it.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    // An empty query shows that the request went out without any default parameters added.
    EXPECT_EQ(server.requests()[0].query, "");
}

TEST_F(MivoStoreKitUseCaseTest, RepliesThatAreNotAnObjectFail) {
    struct Case {
        const char* body;
    } cases[] = {{R"(["4.0", 42])"}, {""}};
    for (const auto& c : cases) {
        server.on("GET", "/store/products/2").respond(200, c.body);
        auto signal = fetch("/store/products/2");
        ASSERT_TRUE(signal.error()) << c.body;
        EXPECT_EQ(signal.error()->domain, "MivoStoreKitUseCase") << c.body;
        EXPECT_EQ(signal.error()->code, 0) << c.body;
        EXPECT_EQ(signal.error()->message, "INVALID RESPONSE") << c.body;
    }
}

TEST_F(MivoStoreKitUseCaseTest, AFailedRequestFailsWithThePlatformError) {
    server.on("GET", "/store/products/3").respondJson(404, Json{{"error", "no such product"}});
    auto signal = fetch("/store/products/3");

    ASSERT_TRUE(signal.error());
    EXPECT_EQ(signal.error()->httpStatusCode(), 404);
    // The 404 keeps its HTTP status and cannot be turned back into a VLTError, which proves the
    // raw platform error was passed on.
    EXPECT_NE(signal.error()->domain, VLTError::kStreamErrorDomain);  // the raw error, not a wrapped VLTError
    EXPECT_FALSE(VLTError::fromStreamError(*signal.error()));
}
