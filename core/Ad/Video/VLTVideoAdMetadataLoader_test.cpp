/*
 * Drives VLTVideoAdMetadataLoader against a loopback server. The load helper pumps the run loop
 * until a callback fires, and it checks that no callback runs inside the call and that the
 * metadata is set before success. The cases cover the URL being sent unchanged, replacement on a
 * second load, non-object and failed replies keeping the old metadata, and a missing click URL
 * sending nothing.
 */
#include <velotra/core/Ad/Video/VLTVideoAdMetadataLoader.h>

#include <velotra/core/Ad/Video/VLTVideoAdMetadataRequest.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

using namespace velotra;
namespace vt = velotra::testing;

namespace {

class VLTVideoAdMetadataLoaderTest : public ::testing::Test {
protected:
    std::shared_ptr<VLTCreative> creativeAt(std::optional<std::string> encodedClickUrl) {
        auto creative = std::make_shared<VLTCreative>(Json{{"type", "VIDEO"}});
        creative->setEncodedClickUrl(std::move(encodedClickUrl));
        return creative;
    }

    // Loads and waits; answers the error code on failure, -1 on success.
    int load(const std::shared_ptr<VLTCreative>& creative, bool* succeeded = nullptr) {
        bool done = false, ok = false;
        int code = -1;
        bool metadataSetBeforeSuccess = false;
        // The loader is a temporary, yet the load still completes because the request's callbacks
        // capture the creative, not the loader.
        VLTVideoAdMetadataLoader(creative).loadMetadata(
            [&] {
                ok = done = true;
                // Sampled inside onSuccess, so a true value shows the setter ran before the
                // callback.
                metadataSetBeforeSuccess = creative->videoAdMetadata() != nullptr;
            },
            [&](const VLTError& error) {
                code = error.code();
                done = true;
            });
        EXPECT_FALSE(done);  // never inside the call
        EXPECT_TRUE(vt::pumpUntil([&] { return done; }));
        if (ok) {
            EXPECT_TRUE(metadataSetBeforeSuccess);
        }
        if (succeeded) *succeeded = ok;
        return code;
    }

    vt::LoopbackServer server;
};

}  // namespace

TEST_F(VLTVideoAdMetadataLoaderTest, LoadsFromTheEncodedClickUrlWithoutDefaultParameters) {
    server.on("GET", "/video").respond(200, vt::loadFixtureText("video_metadata"));
    auto creative = creativeAt(server.url("/video") + "?ad=2097153&ifa=a%20b");
    bool ok = false;
    load(creative, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(creative->videoAdMetadata());
    EXPECT_EQ(creative->videoAdMetadata()->postbackUrl(), "https://campaign.velotra.example/video/postback");

    ASSERT_EQ(server.requestCount(), 1u);
    auto request = server.requests()[0];
    // The query equals what the URL carried, so the request layer appended no default parameters.
    EXPECT_EQ(request.query, "ad=2097153&ifa=a%20b");  // sent unchanged, nothing added
    EXPECT_TRUE(request.header("Mivo-SDK-Agent"));      // the request layer's headers still go

    // A second load replaces the metadata.
    server.on("GET", "/video").respondJson(200, Json{{"postbackUrl", "https://other.example/pb"}});
    load(creative, &ok);
    EXPECT_EQ(creative->videoAdMetadata()->postbackUrl(), "https://other.example/pb");
}

TEST_F(VLTVideoAdMetadataLoaderTest, RepliesThatAreNotObjectsFailWithCodeZeroAndKeepTheOldMetadata) {
    auto creative = creativeAt(server.url("/video"));
    auto old = std::make_shared<VLTVideoAdMetadata>(Json{{"postbackUrl", "https://old.example"}});
    creative->setVideoAdMetadata(old);
    VLTSetLoggingEnabled(true);
    // A JSON array and an empty body are both non-objects, and each must take the code-zero path
    // with its log line.
    for (const char* body : {"[1,2]", ""}) {
        SCOPED_TRACE(body);
        server.on("GET", "/video").respond(200, body);
        vt::LogCapture log;
        EXPECT_EQ(load(creative), VLTErrorCodeUnknown);
        EXPECT_TRUE(log.contains("Failed to create videoAdMetadata"));
        EXPECT_EQ(creative->videoAdMetadata(), old);
    }
    // A failed request passes the request layer's error on.
    server.on("GET", "/video").respond(404, "{}");
    EXPECT_EQ(load(creative), VLTErrorCodeInvalidRequest);
    EXPECT_EQ(creative->videoAdMetadata(), old);
}

TEST_F(VLTVideoAdMetadataLoaderTest, NoEncodedClickUrlFailsWithCodeTwoAndSendsNothing) {
    EXPECT_EQ(load(creativeAt(std::nullopt)), VLTErrorCodeInvalidRequest);
    bool failed = false;
    // Calling the request directly with a null creative and a null success callback checks that
    // the guard accepts both and still reports through the main loop.
    VLTVideoAdMetadataRequest::loadVideoAdMetadata(nullptr, nullptr, [&](const VLTError& e) {
        failed = e.code() == VLTErrorCodeInvalidRequest;
    });
    EXPECT_TRUE(vt::pumpUntil([&] { return failed; }));
    // Pumping a little longer gives any stray request time to arrive before the request count is
    // checked.
    vt::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(server.requestCount(), 0u);
}
