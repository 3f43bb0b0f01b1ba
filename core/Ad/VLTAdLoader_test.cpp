/*
 * Tests for VLTAdLoader that run each load against a loopback server whose "ads" route is scripted
 * per request, then check the ads, the stored cursor, the errors and the requests the server
 * recorded. The fixture installs a fake device and a manual clock, initializes the kit with app
 * "app-1" and sets a user profile before every test. `run` starts one load with handlers that fill
 * a shared Outcome and pumps until either handler has fired. The cases cover cursor paging, the
 * query each kind of load sends, how failures are classified, when the profile is read, the
 * loader's lifetime during a load, page building off the main thread, and the provider handing out
 * a new request on each call.
 */
#include <velotra/core/Ad/VLTAdLoader.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Ad/VLTAdRequest.h>
#include <velotra/core/Ad/VLTClickUrlEncoder.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <mutex>

namespace velotra {
namespace {

using testing::LoopbackServer;
using testing::RecordedRequest;
using testing::ScriptedReply;

// The click URL carries placeholders for the unit device token, slot, campaign payload and check;
// the first test expects them filled in, e.g. id 2 gives `p=pl-2` and `unit_device_token=user%201`
// from the profile's user_id "user 1".
Json adJson(int id) {
    const std::string n = std::to_string(id);
    return {{"id", id},
            {"payload", "pl-" + n},
            {"creative",
             {{"type", "NATIVE"},
              {"click_url", "https://c.example/click?campaign_id=" + n +
                                "&unit_device_token=__unit_device_token__&slot=__slot__&p=__campaign_payload__"
                                "&check=__check__"}}}};
}

// The cursor key is added only when one is given, so `page({}, std::nullopt)` is
// `{"result":{"ads":[]}}`, which the loader reports as an empty response and which clears its
// stored cursor.
Json page(std::initializer_list<int> ids, std::optional<std::string> cursor) {
    Json ads = Json::array();
    for (int id : ids) ads.push_back(adJson(id));
    Json result = {{"ads", ads}};
    if (cursor) result["cursor"] = *cursor;
    return {{"result", result}};
}

// Only status and body are set; the reply's other fields keep ScriptedReply's defaults.
ScriptedReply json(int status, const Json& body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body.dump();
    return reply;
}

class VLTAdLoaderTest : public ::testing::Test {
protected:
    // `env_` is built from `server_.baseUrl()`, which works only because `server_` is declared
    // before `env_` and members are initialized in declaration order.
    VLTAdLoaderTest() : env_(server_.baseUrl()) {}

    // The device and clock are installed before the kit is initialized, and the profile is set
    // through the auth manager afterwards, so every load in a test finds one unless the test
    // clears it.
    void SetUp() override {
        testing::installFakeDevice();
        clock_ = testing::installManualClock();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        profile_ = VLTUserProfile::fromDictionary({{"user_id", "user 1"}, {"ifv", "IFV-1"}, {"ad_id", "AD-1"}});
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(profile_);
    }

    // The "ads" route answers what `reply` gives for each request.
    void script(std::function<ScriptedReply(const RecordedRequest&)> reply) {
        server_.on("GET", "/api/v3/ads").handle(std::move(reply));
    }

    // `done` is set by whichever handler fires, so exactly one of `ads` or `error` is meaningful
    // once it is true.
    struct Outcome {
        bool done = false;
        VLTAdLoader::AdList ads;
        std::optional<VLTError> error;
    };

    // Runs one load and waits for its outcome.
    Outcome run(const std::function<void(VLTAdLoader::AdsHandler, VLTAdLoader::FailureHandler)>& load) {
        // Both handlers hold copies of this shared_ptr, so the outcome stays alive even if a
        // handler fires after `run` has given up waiting and returned.
        auto outcome = std::make_shared<Outcome>();
        load(
            [outcome](VLTAdLoader::AdList ads) {
                outcome->ads = std::move(ads);
                outcome->done = true;
            },
            [outcome](const VLTError& error) {
                outcome->error = error;
                outcome->done = true;
            });
        // A timeout is recorded as a test failure but still returns the outcome as it stands,
        // usually with `done` false.
        EXPECT_TRUE(testing::pumpUntil([&] { return outcome->done; }));
        return *outcome;
    }

    LoopbackServer server_;
    testing::ServiceEnvironment env_;
    std::shared_ptr<platform::ManualClock> clock_;
    std::shared_ptr<VLTUserProfile> profile_;
};

// Traced: no cursor gives ads 1-3 and "c2"; "c2" gives ad 4 and "c3"; "c3" gives an empty page
// with no cursor, which fails as EmptyResponse and clears the cursor; the next load, sent without
// a cursor, gets the first page again. That makes four requests.
TEST_F(VLTAdLoaderTest, PagesByTheCursorUntilTheUnitIsExhausted) {
    script([](const RecordedRequest& request) {
        auto cursor = request.param("cursor");
        if (!cursor) return json(200, page({1, 2, 3}, "c2"));
        if (*cursor == "c2") return json(200, page({4}, "c3"));
        return json(200, page({}, std::nullopt));
    });
    auto loader = VLTAdLoader::create("unit-1");

    bool sawLoading = false;
    auto first = run([&](auto ok, auto fail) {
        loader->loadAds(3, ok, fail);
        // Read right after `loadAds` returns and before any pumping, so it shows the loader counts
        // as loading until the reply is handled.
        sawLoading = loader->isLoading();
    });
    EXPECT_TRUE(sawLoading);
    EXPECT_FALSE(loader->isLoading());
    ASSERT_EQ(first.ads.size(), 3u);
    EXPECT_EQ(loader->cursor(), "c2");
    // The pool's weak entries are compared by identity through `lock()`, so the loaded ads are the
    // same objects that were registered, in the same order.
    const auto pooled = VLTAdPool::sharedInstance()->pool();
    ASSERT_EQ(pooled.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& ad = first.ads[i];
        EXPECT_EQ(ad->Id(), std::to_string(i + 1));
        EXPECT_EQ(ad->unitId(), "unit-1");
        // The manual clock is never advanced, so the fetch time must equal its current reading.
        EXPECT_EQ(ad->fetchedAt(), clock_->now());
        EXPECT_EQ(pooled[i].lock(), ad);
        const auto& encoded = ad->creative()->encodedClickUrl();
        ASSERT_TRUE(encoded);
        // The stored encoded URL must match a fresh encoder run on the same click URL, ad and
        // profile.
        EXPECT_EQ(encoded, VLTClickUrlEncoder(ad->creative()->clickUrl(), ad, profile_).encode());
        EXPECT_NE(encoded->find("unit_device_token=user%201&slot=1767225600&p=pl-" + std::to_string(i + 1)),
                  std::string::npos);
    }

    auto second = run([&](auto ok, auto fail) { loader->loadNextAds(3, ok, fail); });
    ASSERT_EQ(second.ads.size(), 1u);
    EXPECT_EQ(second.ads[0]->Id(), "4");
    EXPECT_EQ(loader->cursor(), "c3");

    auto exhausted = run([&](auto ok, auto fail) { loader->loadNextAds(3, ok, fail); });
    ASSERT_TRUE(exhausted.error);
    EXPECT_EQ(exhausted.error->code(), VLTErrorCodeEmptyResponse);
    EXPECT_EQ(loader->cursor(), std::nullopt);

    // Without a cursor the next page is the first one again.
    auto again = run([&](auto ok, auto fail) { loader->loadNextAds(3, ok, fail); });
    EXPECT_EQ(again.ads.size(), 3u);

    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].param("cursor"), std::nullopt);
    EXPECT_EQ(requests[1].param("cursor"), "c2");
    EXPECT_EQ(requests[2].param("cursor"), "c3");
    EXPECT_EQ(requests[3].param("cursor"), std::nullopt);
}

// The script returns cursor "fresh" only when size is 9, so the final cursor proves the params
// load's reply replaced the stored "c2".
TEST_F(VLTAdLoaderTest, LoadingWithParamsAfterAPagedLoadReplacesTheStoredCursor) {
    script([](const RecordedRequest& request) {
        if (!request.param("cursor")) return json(200, page({1, 2}, request.param("size") == "9" ? "fresh" : "c2"));
        return json(200, page({3}, "c3"));
    });
    auto loader = VLTAdLoader::create("unit-1");
    ASSERT_FALSE(run([&](auto ok, auto fail) { loader->loadAds(2, ok, fail); }).error);
    ASSERT_EQ(loader->cursor(), "c2");

    // Size 9, no revenue types and no category, matching how the later cases read these three
    // arguments.
    const VLTAdLoaderParams params(9, {}, std::nullopt);
    ASSERT_FALSE(run([&](auto ok, auto fail) { loader->loadAds(params, ok, fail); }).error);
    EXPECT_EQ(server_.requests().back().param("cursor"), std::nullopt);  // sent without the stored cursor
    EXPECT_EQ(loader->cursor(), "fresh");                               // and the reply's replaced it
}

TEST_F(VLTAdLoaderTest, SendsTheUnitTheProfileAndTheFilter) {
    script([](const RecordedRequest&) { return json(200, page({1}, "next")); });
    // A unit id containing "/" and "&" must reach the server as one parameter value, unchanged
    // after decoding.
    auto loader = VLTAdLoader::create("unit/1&x");
    struct Case {
        const char* name;
        std::function<void(VLTAdLoader::AdsHandler, VLTAdLoader::FailureHandler)> load;
        Json expected;  // null: the key is not sent
    };
    // An empty cursor string sends no cursor key, a size of nullopt sends no size, revenue types
    // given as numbers are expected as a JSON list of names, and `loadAd` sends size 1 and hands
    // back its single ad.
    const Case cases[] = {
        {"size only, empty cursor",
         [&](auto ok, auto fail) { loader->loadAds(5, std::optional<std::string>(""), ok, fail); },
         {{"size", "5"}, {"revenue_types", nullptr}, {"cps_category", nullptr}, {"cursor", nullptr}}},
        {"filter and cursor",
         [&](auto ok, auto fail) {
             loader->loadAds(VLTAdLoaderParams(7, {12, 4}, "fashion"), std::optional<std::string>("cur"), ok, fail);
         },
         {{"size", "7"}, {"revenue_types", R"(["cps","cpi"])"}, {"cps_category", "fashion"}, {"cursor", "cur"}}},
        {"no size at all",
         [&](auto ok, auto fail) { loader->loadAds(VLTAdLoaderParams(std::nullopt, {}, std::nullopt), ok, fail); },
         {{"size", nullptr}, {"revenue_types", nullptr}, {"cps_category", nullptr}, {"cursor", nullptr}}},
        {"one ad", [&](auto ok, auto fail) { loader->loadAd([ok](auto ad) { ok({ad}); }, fail); },
         {{"size", "1"}, {"cursor", nullptr}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting before each case makes sure each load sent exactly one request and that
        // `back()` is that request.
        const std::size_t before = server_.requestCount();
        auto outcome = run(c.load);
        EXPECT_EQ(outcome.ads.size(), 1u);
        EXPECT_EQ(loader->cursor(), "next");
        ASSERT_EQ(server_.requestCount(), before + 1);
        const auto request = server_.requests().back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.param("unit_id"), "unit/1&x");
        EXPECT_EQ(request.param("types"), R"({"NATIVE":[],"VIDEO":[],"VAST":[]})");
        EXPECT_EQ(request.param("user_id"), "user 1");
        EXPECT_EQ(request.param("ifv"), "IFV-1");
        EXPECT_EQ(request.param("ad_id"), "AD-1");
        // The profile has no gender, and the key is still sent, empty.
        EXPECT_EQ(request.param("gender"), "");
        EXPECT_EQ(request.param("app_id"), "app-1");  // the request layer's defaults
        for (const auto& [key, value] : c.expected.items()) {
            SCOPED_TRACE(key);
            if (value.is_null())
                EXPECT_EQ(request.param(key), std::nullopt);
            else
                EXPECT_EQ(request.param(key), value.get<std::string>());
        }
    }
}

// Requests without a cursor always get one ad and cursor "kept"; later requests get whatever
// `next` holds. `next` is guarded by the mutex because the route handler and the test body touch
// it from different threads.
TEST_F(VLTAdLoaderTest, FailuresCarryTheirCodesAndKeepTheCursor) {
    std::mutex mutex;
    ScriptedReply next;
    script([&](const RecordedRequest& request) {
        if (!request.param("cursor")) return json(200, page({1}, "kept"));
        std::lock_guard lock(mutex);
        return next;
    });
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 1, true));  // logging on
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::int32_t code;
        std::int64_t status;
        bool parseLine;
    };
    // HTTP 5xx maps to ServerError and 4xx to InvalidRequest, both carrying the status. A body
    // that is not JSON is Unknown without the parse log line, while valid JSON of the wrong shape
    // is Unknown and logs it.
    const Case cases[] = {
        {"server error", json(503, Json::object()), VLTErrorCodeServerError, 503, false},
        {"client error", json(404, Json::object()), VLTErrorCodeInvalidRequest, 404, false},
        {"not JSON", {200, {}, "<html>", "text/html"}, VLTErrorCodeUnknown, 0, false},
        {"result not an object", json(200, {{"result", Json::array()}}), VLTErrorCodeUnknown, 0, true},
        {"ads not a list", json(200, {{"result", {{"ads", {{"id", 1}}}}}}), VLTErrorCodeUnknown, 0, true},
        {"an ad not an object", json(200, {{"result", {{"ads", {adJson(1), 5}}}}}), VLTErrorCodeUnknown, 0, true},
        {"reply is a list", json(200, Json::array({adJson(1)})), VLTErrorCodeUnknown, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        auto loader = VLTAdLoader::create("unit-1");
        // A fresh loader per case first loads one ad so the stored cursor is "kept" before the
        // failing reply is armed.
        ASSERT_EQ(run([&](auto ok, auto fail) { loader->loadAds(1, ok, fail); }).ads.size(), 1u);
        {
            std::lock_guard lock(mutex);
            next = c.reply;
        }
        auto outcome = run([&](auto ok, auto fail) { loader->loadNextAds(1, ok, fail); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), c.code);
        // A status of 0 in the table means the HTTP status is not checked.
        if (c.status) {
            EXPECT_EQ(outcome.error->httpStatusCode(), c.status);
        }
        EXPECT_EQ(log.contains("Failed to parse ad resposne"), c.parseLine);
        EXPECT_EQ(loader->cursor(), "kept");
        EXPECT_FALSE(loader->isLoading());
    }

    // A reply without "result" or without "ads" is an empty page, and its
    // missing cursor replaces the stored one.
    for (const Json& empty : {Json::object(), Json{{"result", Json::object()}}}) {
        auto loader = VLTAdLoader::create("unit-1");
        run([&](auto ok, auto fail) { loader->loadAds(1, ok, fail); });
        {
            std::lock_guard lock(mutex);
            next = json(200, empty);
        }
        auto outcome = run([&](auto ok, auto fail) { loader->loadNextAds(1, ok, fail); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), VLTErrorCodeEmptyResponse);
        EXPECT_EQ(loader->cursor(), std::nullopt);
    }
}

// No route is scripted: the load must fail with InvalidRequest before anything is sent, as the
// zero request count confirms.
TEST_F(VLTAdLoaderTest, WithoutAProfileNothingIsSent) {
    VelotraInternal::sharedInstance()->authManager()->setUserProfile(nullptr);
    auto loader = VLTAdLoader::create("unit-1");
    auto outcome = run([&](auto ok, auto fail) { loader->loadAds(3, ok, fail); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), VLTErrorCodeInvalidRequest);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(server_.requestCount(), 0u);
}

// The profile is read at each load, never when the loader is made: one set
// (or replaced) after the loader was made is the one the next load sends.
TEST_F(VLTAdLoaderTest, EachLoadSendsTheProfileCurrentThen) {
    script([](const RecordedRequest&) { return json(200, page({1}, std::nullopt)); });
    auto& auth = *VelotraInternal::sharedInstance()->authManager();
    auth.setUserProfile(nullptr);
    auto loader = VLTAdLoader::create("unit-1");
    auto load = [&](auto ok, auto fail) { loader->loadAds(1, ok, fail); };
    auto first = run(load);
    ASSERT_TRUE(first.error);
    EXPECT_EQ(first.error->code(), VLTErrorCodeInvalidRequest);
    for (const char* user : {"user A", "user B"}) {
        SCOPED_TRACE(user);
        auth.setUserProfile(std::make_shared<VLTUserProfile>(user));
        EXPECT_FALSE(run(load).error);
        ASSERT_GT(server_.requestCount(), 0u);
        EXPECT_EQ(server_.requests().back().param("user_id"), user);
    }
    // Two requests in all, because the first load, made without a profile, sent none.
    EXPECT_EQ(server_.requestCount(), 2u);
}

// The request object is used directly with a null success handler. The reply `{"result":5}` is one
// the loader rejects as malformed, yet the failure handler must not fire either.
TEST_F(VLTAdLoaderTest, ARequestWithoutOnSuccessReportsNoReply) {
    script([](const RecordedRequest&) { return json(200, {{"result", 5}}); });
    bool failed = false;
    VelotraInternal::sharedInstance()->provider()->adRequest()->loadAds(
        "unit-1", profile_, VLTAdLoaderParams(1, {}, std::nullopt), std::nullopt, nullptr,
        [&](const VLTError&) { failed = true; });
    // The test waits until the server has seen the request, then pumps for 100 ms to give any
    // handler a chance to run before checking.
    ASSERT_TRUE(server_.waitForRequests(1));
    testing::pumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(failed);
}

// The loader's only owning pointer goes out of scope while its load is pending, and the failure
// handler is null; the weak_ptr shows whether the load keeps the loader alive.
TEST_F(VLTAdLoaderTest, ALoadInFlightKeepsItsLoader) {
    script([](const RecordedRequest&) { return json(200, page({1}, std::nullopt)); });
    bool done = false;
    std::weak_ptr<VLTAdLoader> watch;
    {
        auto loader = VLTAdLoader::create("unit-1");
        watch = loader;
        loader->loadAds(1, [&](auto) { done = true; }, nullptr);
    }
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(testing::pumpUntil([&] { return done; }));
    // The hold ends once the reply's work is over, however slowly that comes.
    EXPECT_TRUE(testing::pumpUntil([&] { return watch.expired(); }));
}

TEST_F(VLTAdLoaderTest, APageIsBuiltAndEncodedOffTheMainThread) {
    // Each encoded click URL reads the clock once: on the main thread, a page
    // of 40 would read it 39 times more than a page of one.
    script([](const RecordedRequest& request) {
        if (request.param("size") == "1") return json(200, page({1}, std::nullopt));
        Json ads = Json::array();
        for (int id = 1; id <= 40; ++id) ads.push_back(adJson(id));
        return json(200, {{"result", {{"ads", ads}}}});
    });
    // The counter clock records reads made on the main thread and is installed as the services'
    // clock for the loads below.
    auto clock = std::make_shared<testing::MainThreadReadCounter>();
    velotra::testing::ServicesTestAccess::setClock(clock);
    auto loader = VLTAdLoader::create("unit-1");
    std::size_t reads[2];
    for (std::uint64_t size : {1, 40}) {
        const std::size_t before = clock->mainReads();
        auto outcome = run([&](auto ok, auto fail) { loader->loadAds(size, ok, fail); });
        ASSERT_EQ(outcome.ads.size(), size);
        for (const auto& ad : outcome.ads) EXPECT_TRUE(ad->creative()->encodedClickUrl());
        // `reads` holds the main-thread reads for the one-ad load at index 0 and for the forty-ad
        // load at index 1.
        reads[size == 1 ? 0 : 1] = clock->mainReads() - before;
    }
    // Equal counts mean the per-ad click URL encoding, which reads the clock, adds no main-thread
    // reads as the page grows.
    EXPECT_EQ(reads[0], reads[1]);
}

// A plain test without the fixture, using the shared instance's provider.
TEST(VLTProviderAdSupply, EachCallMakesANewRequestOnTheV3CampaignAddress) {
    auto provider = VelotraInternal::sharedInstance()->provider();
    auto a = std::dynamic_pointer_cast<VLTAdRequest>(provider->adRequest());
    auto b = std::dynamic_pointer_cast<VLTAdRequest>(provider->adRequest());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The two requests must differ too. Their base URL comes from the service URL provider's V3
    // campaign address, and default params are not ignored, which is how app_id gets into the
    // query in the earlier test.
    EXPECT_NE(a->request(), b->request());
    EXPECT_EQ(a->request()->baseUrl(), provider->serviceUrlProvider()->getV3CampaignServiceUrl());
    EXPECT_FALSE(a->request()->ignoreDefaultParams());
    // Article requests are also created anew on each call.
    EXPECT_NE(provider->articleRequest(), provider->articleRequest());
}

}  // namespace
}  // namespace velotra
