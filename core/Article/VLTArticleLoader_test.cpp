/*
 * Runs VLTArticleLoader against a loopback server scripted per request, with a fake device, a
 * manual clock, an initialized kit and a stored user profile set up before each test. The run
 * helper starts a load, pumps the main loop until either callback fires, and returns what arrived.
 * The cases cover paging by query key to its end, empty pages, off-main-thread encoding, failure
 * codes that keep state, a missing profile, and reading the profile at each load.
 */
#include <velotra/core/Article/VLTArticleLoader.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Article/VLTArticleRequest.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Velotra.h>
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

// Each click URL carries the unit device token, campaign payload and check macros, so a test can
// see which of them the no-ad encoder replaces.
Json articleJson(int id) {
    const std::string n = std::to_string(id);
    return {{"id", id},
            {"payload", "pl-" + n},
            {"creative",
             {{"click_url", "https://c.example/content?article=" + n +
                                "&unit_device_token=__unit_device_token__&p=__campaign_payload__&check=__check__"}}}};
}

ScriptedReply articles(std::initializer_list<int> ids, std::optional<std::string> queryKey) {
    Json list = Json::array();
    for (int id : ids) list.push_back(articleJson(id));
    Json result = {{"articles", list}};
    // Leaving query_key out when it is nullopt makes the loader store nil and end paging.
    if (queryKey) result["query_key"] = *queryKey;
    ScriptedReply reply;
    reply.body = Json{{"result", result}}.dump();
    return reply;
}

ScriptedReply json(int status, const Json& body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body.dump();
    return reply;
}

class VLTArticleLoaderTest : public ::testing::Test {
protected:
    // env_ is built from server_'s base URL, which works because server_ is declared before env_
    // and so is constructed first.
    VLTArticleLoaderTest() : env_(server_.baseUrl()) {}

    void SetUp() override {
        testing::installFakeDevice();
        testing::installManualClock();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 1, true));
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(
            VLTUserProfile::fromDictionary({{"user_id", "u&1"}, {"ifv", "IFV-1"}}));
    }

    void script(std::function<ScriptedReply(const RecordedRequest&)> reply) {
        server_.on("GET", "/api/v3/content/articles").handle(std::move(reply));
    }

    struct Outcome {
        bool done = false;
        VLTArticleLoader::ArticleList articles;
        std::optional<VLTError> error;
    };

    Outcome run(const std::function<void(VLTArticleLoader::ArticlesHandler, VLTArticleLoader::FailureHandler)>& load) {
        // The outcome is shared with the callbacks, so a callback that fires after run returns
        // writes to live memory, not a dead stack frame.
        auto outcome = std::make_shared<Outcome>();
        load(
            [outcome](VLTArticleLoader::ArticleList list) {
                outcome->articles = std::move(list);
                outcome->done = true;
            },
            [outcome](const VLTError& error) {
                outcome->error = error;
                outcome->done = true;
            });
        EXPECT_TRUE(testing::pumpUntil([&] { return outcome->done; }));
        return *outcome;
    }

    LoopbackServer server_;
    testing::ServiceEnvironment env_;
};

TEST_F(VLTArticleLoaderTest, PagesByTheQueryKeyUntilAPageComesWithoutOne) {
    script([](const RecordedRequest& request) {
        auto key = request.param("query_key");
        // A request without query_key is a first page answered with key qk-2; any keyed request
        // gets the last page, which has no key.
        if (!key) return articles({1, 2}, "qk-2");
        return articles({3}, std::nullopt);
    });
    auto loader = VLTArticleLoader::create("unit-a");
    loader->setCategories({"food", "life style"});

    // Before any success the next page is the first one.
    auto first = run([&](auto ok, auto fail) { loader->loadNextArticles(2, ok, fail); });
    ASSERT_EQ(first.articles.size(), 2u);
    EXPECT_EQ(first.articles[0]->Id(), "1");
    EXPECT_EQ(first.articles[1]->Id(), "2");
    EXPECT_EQ(loader->queryKey(), "qk-2");
    EXPECT_TRUE(loader->isNeededQueryKey());
    EXPECT_TRUE(loader->hasQueryKey());
    EXPECT_FALSE(loader->isLoading());
    // Encoded with no ad: payload macros stay; articles are not pooled.
    const auto encoded = first.articles[0]->creative()->encodedClickUrl();
    ASSERT_TRUE(encoded);
    // The user id u&1 is percent-encoded into the token as u%261, the payload macro stays, and
    // __check__ is replaced.
    EXPECT_NE(encoded->find("unit_device_token=u%261&p=__campaign_payload__&check="), std::string::npos);
    EXPECT_EQ(encoded->find("__check__"), std::string::npos);
    EXPECT_TRUE(VLTAdPool::sharedInstance()->pool().empty());

    auto last = run([&](auto ok, auto fail) { loader->loadNextArticles(2, ok, fail); });
    ASSERT_EQ(last.articles.size(), 1u);
    EXPECT_EQ(loader->queryKey(), std::nullopt);
    EXPECT_EQ(loader->loadSuccessCount(), 2u);

    // The end: refused at once, nothing sent.
    auto end = run([&](auto ok, auto fail) { loader->loadNextArticles(2, ok, fail); });
    ASSERT_TRUE(end.error);
    EXPECT_EQ(end.error->code(), VLTErrorCodeInvalidRequest);
    EXPECT_EQ(server_.requestCount(), 2u);

    // Starting over forgets key and count.
    loader->setCategories({});
    auto over = run([&](auto ok, auto fail) { loader->loadArticles(4, ok, fail); });
    EXPECT_EQ(over.articles.size(), 2u);
    EXPECT_EQ(loader->loadSuccessCount(), 1u);

    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.param("unit_id"), "unit-a");
        EXPECT_EQ(r.param("types"), R"({"NATIVE":[]})");
        EXPECT_EQ(r.param("place_type"), "0");
        EXPECT_EQ(r.param("user_id"), "u&1");
        EXPECT_EQ(r.param("app_id"), "app-1");
    }
    EXPECT_EQ(requests[0].param("size"), "2");
    EXPECT_EQ(requests[0].param("query_key"), std::nullopt);
    EXPECT_EQ(requests[0].param("categories"), "food,life style");
    EXPECT_EQ(requests[1].param("query_key"), "qk-2");
    EXPECT_EQ(requests[2].param("size"), "4");
    EXPECT_EQ(requests[2].param("query_key"), std::nullopt);
    EXPECT_EQ(requests[2].param("categories"), std::nullopt);
}

TEST_F(VLTArticleLoaderTest, AnEmptyPageFailsButCountsAsASuccess) {
    script([](const RecordedRequest& request) {
        // The first page is empty but carries key k2; the keyed page is empty and has no key.
        if (!request.param("query_key")) return articles({}, "k2");
        return articles({}, std::nullopt);
    });
    auto loader = VLTArticleLoader::create("unit-a");
    auto outcome = run([&](auto ok, auto fail) { loader->loadArticles(3, ok, fail); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), VLTErrorCodeEmptyResponse);
    EXPECT_TRUE(loader->isNeededQueryKey());
    EXPECT_EQ(loader->queryKey(), "k2");
    run([&](auto ok, auto fail) { loader->loadNextArticles(3, ok, fail); });
    EXPECT_EQ(server_.requests().back().param("query_key"), "k2");
    // The second empty reply stored nil, so no key remains even though both pages failed.
    EXPECT_FALSE(loader->hasQueryKey());
}

TEST_F(VLTArticleLoaderTest, APageIsBuiltAndEncodedOffTheMainThread) {
    // Each encoded click URL reads the clock once: on the main thread, a page
    // of 40 would read it 39 times more than a page of one.
    script([](const RecordedRequest& request) {
        // A size of 1 gets one article and any other size gets forty.
        std::vector<int> ids(request.param("size") == "1" ? 1 : 40);
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i) + 1;
        Json list = Json::array();
        for (int id : ids) list.push_back(articleJson(id));
        return json(200, {{"result", {{"articles", list}}}});
    });
    auto clock = std::make_shared<testing::MainThreadReadCounter>();
    // The counter counts only main-thread clock reads, so equal counts for 1 and 40 articles show
    // that per-article encoding runs elsewhere.
    testing::ServicesTestAccess::setClock(clock);
    auto loader = VLTArticleLoader::create("unit-a");
    std::size_t reads[2];
    for (std::uint64_t size : {1, 40}) {
        const std::size_t before = clock->mainReads();
        auto outcome = run([&](auto ok, auto fail) { loader->loadArticles(size, ok, fail); });
        ASSERT_EQ(outcome.articles.size(), size);
        for (const auto& article : outcome.articles) EXPECT_TRUE(article->creative()->encodedClickUrl());
        reads[size == 1 ? 0 : 1] = clock->mainReads() - before;
    }
    EXPECT_EQ(reads[0], reads[1]);
}

TEST_F(VLTArticleLoaderTest, FailuresCarryTheirCodesAndKeepTheKey) {
    std::mutex mutex;
    ScriptedReply next;
    // The first page gets key "kept"; later requests return whatever next holds. The mutex guards
    // next because the server handler may run on another thread.
    script([&](const RecordedRequest& request) {
        if (!request.param("query_key")) return articles({1}, "kept");
        std::lock_guard lock(mutex);
        return next;
    });
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::int32_t code;
        bool parseLine;
    };
    // Status errors map to their codes without the parse log line; malformed 200 bodies map to
    // code 0 and log the parse failure.
    const Case cases[] = {
        {"server error", json(500, Json::object()), VLTErrorCodeServerError, false},
        {"client error", json(400, Json::object()), VLTErrorCodeInvalidRequest, false},
        {"result not an object", json(200, {{"result", "x"}}), VLTErrorCodeUnknown, true},
        {"articles not a list", json(200, {{"result", {{"articles", 3}}}}), VLTErrorCodeUnknown, true},
        {"an article not an object", json(200, {{"result", {{"articles", {articleJson(1), "a"}}}}}),
         VLTErrorCodeUnknown, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        // A new loader per case starts at count 0 and must succeed once to hold key "kept" before
        // the failing page.
        auto loader = VLTArticleLoader::create("unit-a");
        ASSERT_EQ(run([&](auto ok, auto fail) { loader->loadArticles(1, ok, fail); }).articles.size(), 1u);
        {
            std::lock_guard lock(mutex);
            next = c.reply;
        }
        auto outcome = run([&](auto ok, auto fail) { loader->loadNextArticles(1, ok, fail); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), c.code);
        EXPECT_EQ(log.contains("Failed to parse articles response"), c.parseLine);
        // The failure leaves the key and the count of 1 from the first page untouched.
        EXPECT_EQ(loader->queryKey(), "kept");
        EXPECT_EQ(loader->loadSuccessCount(), 1u);
        EXPECT_FALSE(loader->isLoading());
    }
}

TEST_F(VLTArticleLoaderTest, WithoutAProfileNothingIsSent) {
    // With the profile cleared, the load must fail with code 2 before any request is sent.
    VelotraInternal::sharedInstance()->authManager()->setUserProfile(nullptr);
    auto loader = VLTArticleLoader::create("unit-a");
    auto outcome = run([&](auto ok, auto fail) { loader->loadArticles(3, ok, fail); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), VLTErrorCodeInvalidRequest);
    EXPECT_EQ(server_.requestCount(), 0u);
}

// The profile is read at each load, never when the loader is made.
TEST_F(VLTArticleLoaderTest, EachLoadSendsTheProfileCurrentThen) {
    script([](const RecordedRequest&) { return articles({1}, std::nullopt); });
    auto loader = VLTArticleLoader::create("unit-a");
    for (const char* user : {"user A", "user B"}) {
        SCOPED_TRACE(user);
        // Switching the profile between loads on the same loader shows that the profile is read at
        // each load.
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(std::make_shared<VLTUserProfile>(user));
        EXPECT_FALSE(run([&](auto ok, auto fail) { loader->loadArticles(1, ok, fail); }).error);
        ASSERT_GT(server_.requestCount(), 0u);
        EXPECT_EQ(server_.requests().back().param("user_id"), user);
    }
}

}  // namespace
}  // namespace velotra
