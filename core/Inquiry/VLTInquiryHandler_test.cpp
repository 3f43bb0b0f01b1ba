/*
 * Tests the inquiry handler through the real host facts. Each test binds a configuration through
 * the facade, adopts a profile through the internal instance and sets the application's status bar
 * height. It then parses the produced query with the platform URL parser into a multimap, so item
 * order does not matter and a duplicated or injected item would show. The cases cover which items
 * appear, reading the facts at call time, the Base64 wrapping and its line breaks, how the
 * environment picks the page, the service-address setting, keeping the two environment numberings
 * apart, and opening through the facade without logging the address.
 */
#include <velotra/core/Inquiry/VLTInquiryHandler.h>

#include <velotra/core/DependencyInjection/VLTServerConfig.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Base64.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <utility>

using namespace velotra;
using namespace velotra::platform;

namespace {

using Query = std::multimap<std::string, std::optional<std::string>>;

// Puts a fixed origin in front so the URL parser decodes the query. A query that fails to parse
// records a test failure and yields an empty map. An item with no "=" maps to nil.
Query parse(const std::string& query) {
    auto url = URL::parse("https://parsed.example/?" + query);
    EXPECT_TRUE(url.has_value()) << query;
    Query items;
    if (url)
        for (const auto& item : url->queryItems().value_or(std::vector<URLQueryItem>{})) items.emplace(item.name, item.value);
    return items;
}

// A profile whose identifiers are each set or left nil, so a case can leave any of them out.
std::shared_ptr<VLTUserProfile> profile(std::optional<std::string> userId, std::optional<std::string> adId,
                                        std::optional<std::string> ifv) {
    auto p = std::make_shared<VLTUserProfile>(std::move(userId));
    p->setAdId(std::move(adId));
    p->setIfv(std::move(ifv));
    return p;
}

}  // namespace

TEST(VLTInquiryHandlerTest, PlainQueryCarriesTheProfileAndDeviceAndLeavesOutWhatIsAbsent) {
    struct Case {
        const char* name;
        std::shared_ptr<VLTUserProfile> user;
        bool configured;
        double statusBar;
        Query expected;
    };
    // The items every plain query carries, merged into each case's expected map by with.
    const Query fixed{{"show_close_button", "0"}, {"platform", "I"}, {"use_ios_bridge", "1"}};
    auto with = [&fixed](Query extra) {
        extra.insert(fixed.begin(), fixed.end());
        return extra;
    };
    const Case cases[] = {
        {"full profile", profile("user-1", "ad-1", "vendor-1"), true, 44,
         with({{"user_id", "user-1"}, {"app_id", "app-1"}, {"ifa", "ad-1"}, {"ifv", "vendor-1"}, {"margin_top", "44"}})},
        {"no advertising id, fractional status bar", profile("user-1", std::nullopt, "vendor-1"), true, 47.33,
         with({{"user_id", "user-1"}, {"app_id", "app-1"}, {"ifv", "vendor-1"}, {"margin_top", "47"}})},
        {"no profile, no configuration", nullptr, false, 20.9, with({{"margin_top", "20"}})},
        // A value cannot add an item or cut the query.
        {"separators inside values", profile("u&k=v#frag", "a+b/c=", std::nullopt), true, 0,
         with({{"user_id", "u&k=v#frag"}, {"app_id", "app-1"}, {"ifa", "a+b/c="}, {"margin_top", "0"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset process, so the "no configuration" case sees no app id
        // left over from an earlier case.
        velotra::testing::resetProcess();
        if (c.configured) Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        // Adopting null gives the "no profile" case a host without a current profile.
        VelotraInternal::sharedInstance()->adoptUserProfile(c.user);
        Application::shared()->setStatusBarHeight(c.statusBar);
        // A fresh handler over fresh host facts for each case, after the state above is set.
        std::string plain = VLTInquiryHandler(VelotraInternal::hostFacts()).getPlainOfferwallQueryString();
        EXPECT_EQ(parse(plain), c.expected) << plain;
        // A "#" inside a value must arrive as "%23"; a raw one would cut the query short.
        EXPECT_EQ(plain.find('#'), std::string::npos);
    }
}

// The handler reads the profile and the configuration when it makes a query,
// not when it is made.
TEST(VLTInquiryHandlerTest, AQueryCarriesTheProfileAndConfigurationCurrentThen) {
    // The handler is made before the configuration and profile exist. The query must still carry
    // "app-2" and "user-2", proving that it reads the facts at call time.
    VLTInquiryHandler handler(VelotraInternal::hostFacts());
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-2"));
    VelotraInternal::sharedInstance()->adoptUserProfile(profile("user-2", std::nullopt, std::nullopt));
    Query query = parse(handler.getPlainOfferwallQueryString());
    ASSERT_EQ(query.count("user_id"), 1u);
    ASSERT_EQ(query.count("app_id"), 1u);
    EXPECT_EQ(query.find("user_id")->second, "user-2");
    EXPECT_EQ(query.find("app_id")->second, "app-2");
}

TEST(VLTInquiryHandlerTest, AddressWrapsThePlainQueryInBase64Lines) {
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    VelotraInternal::sharedInstance()->adoptUserProfile(profile("user-with-a-long-identifier-0123456789", "ad", "vendor"));
    VLTInquiryHandler handler(VelotraInternal::hostFacts());
    std::string plain = handler.getPlainOfferwallQueryString();
    // More than 48 bytes makes the Base64 longer than 64 characters (49 bytes give 68), so at
    // least one line break must appear.
    ASSERT_GT(plain.size(), 48u);

    std::string address = handler.urlForCSPage();
    std::string page = INQUIRY_URL;
    // With this configuration the address starts with the production page followed by "?".
    ASSERT_EQ(address.substr(0, page.size() + 1), page + "?");
    Query query = parse(address.substr(page.size() + 1));
    ASSERT_EQ(query.size(), 2u);
    EXPECT_EQ(query.find("is_first_page")->second, "1");
    auto q = query.find("q")->second;
    ASSERT_TRUE(q);
    // The first line holds exactly 64 Base64 characters, so characters 64 and 65 are the CR LF.
    EXPECT_EQ(q->substr(64, 2), "\r\n");
    // Decoding, with the line break inside, must give back the plain query unchanged.
    EXPECT_EQ(base64Decode(*q), plain);
    // Line breaks travel encoded; Base64's own "+", "/" and "=" stay raw.
    EXPECT_NE(address.find("%0D%0A"), std::string::npos);
    // Two bytes whose six-bit groups are 62, 63 and 60 encode as "+/8" plus padding "=". This
    // checks that encodeQueryComponent leaves all three raw.
    EXPECT_EQ(handler.encodeQueryString(std::string("\xfb\xff", 2)), "is_first_page=1&q=+/8=");
}

// 48 bytes encode to exactly 64 characters, one line with no break; 49 bytes encode to 68
// characters, broken after the 64th.
TEST(VLTInquiryHandlerTest, BreaksLinesOnlyPastFortyEightBytes) {
    VLTInquiryHandler handler(VelotraInternal::hostFacts());
    for (std::size_t bytes : {48u, 49u}) {
        SCOPED_TRACE(bytes);
        std::string plain(bytes, 'x');
        Query query = parse(handler.encodeQueryString(plain));
        // A missing value becomes an empty string, which then fails both expectations.
        auto q = query.find("q")->second.value_or("");
        EXPECT_EQ(q.find("\r\n") != std::string::npos, bytes > 48);
        EXPECT_EQ(base64Decode(q), plain);
    }
}

// Only environment 1 picks the production page; 0, 2 and -1 pick the beta address, and an unbound
// configuration counts as production.
TEST(VLTInquiryHandlerTest, OnlyEnvironmentOneOpensTheProductionPage) {
    auto pageFor = [](std::int32_t environment) {
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", VLTEnvironment{environment}, false));
        return VelotraInternal::hostFacts().inquiryPageUrl();
    };
    EXPECT_EQ(pageFor(1), INQUIRY_URL);
    for (std::int32_t environment : {0, 2, -1}) EXPECT_EQ(pageFor(environment), INQUIRY_URL_BETA);
    // A null configuration leaves the kit with no configuration for the check below.
    Velotra::initializeWithConfig(nullptr);
    EXPECT_EQ(VelotraInternal::hostFacts().inquiryPageUrl(), INQUIRY_URL);  // no configuration: production

    // The address urlForCSPage builds follows the beta page as well, not only the host facts.
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 0, false));
    std::string beta = INQUIRY_URL_BETA;
    EXPECT_EQ(VLTInquiryHandler(VelotraInternal::hostFacts()).urlForCSPage().substr(0, beta.size() + 1), beta + "?");
}

TEST(VLTInquiryHandlerTest, TheInquirySettingMovesTheProductionPageAsTheServicesMove) {
    // Points the services at a local address for the lifetime of this object.
    velotra::testing::ServiceEnvironment services("http://127.0.0.1:8089/");
    velotra::testing::resetProcess();  // the next provider reads the setting
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 1, false));
    // With no view controller, the facade opens the browser; the test application records each
    // address it is asked to open.
    Velotra::showInquiryPage(nullptr);
    const auto& opened = Application::shared()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    // rfind from position 0 tests for a prefix: the production page has moved under the local
    // service address.
    EXPECT_EQ(opened[0].rfind("http://127.0.0.1:8089/offerwall/inquiry?is_first_page=1&q=", 0), 0u) << opened[0];
    // The other environment's page is a build-time address only.
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 0, false));
    // The beta page stays at its built-in address even while the services are moved.
    EXPECT_EQ(VelotraInternal::hostFacts().inquiryPageUrl(), INQUIRY_URL_BETA);
}

// The configuration and the server configuration number their environments
// differently (1 and 2 are production): neither number passes for the other.
TEST(VLTInquiryHandlerTest, TheTwoEnvironmentNumberingsDoNotMix) {
    using ServerEnvironment = std::remove_cv_t<decltype(VLTServerConfig::kProduction)>;
    using ConfigEnvironment = decltype(std::declval<VLTConfig>().environment());
    // Type-trait checks, evaluated while compiling but reported through the test: neither
    // environment type converts into the other.
    EXPECT_FALSE((std::is_constructible_v<VLTConfig, std::string, ServerEnvironment, bool>));
    EXPECT_FALSE((std::is_constructible_v<VLTServerConfig, ConfigEnvironment>));
    EXPECT_FALSE((std::is_convertible_v<ConfigEnvironment, ServerEnvironment>));
}

TEST(VLTInquiryHandlerTest, FacadeOpensTheAddressInTheSystemBrowserWithoutLoggingIt) {
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 1, true));
    VelotraInternal::sharedInstance()->adoptUserProfile(profile("secret-user", "secret-ad", "vendor"));
    // Collects the log lines written while it lives.
    velotra::testing::LogCapture logged;
    Velotra::showInquiryPage(nullptr);
    const auto& opened = Application::shared()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    // The opened address equals the one a fresh handler builds from the same facts.
    EXPECT_EQ(opened[0], VLTInquiryHandler(VelotraInternal::hostFacts()).urlForCSPage());
    for (const auto& line : logged.lines()) {
        EXPECT_EQ(line.find("q="), std::string::npos) << line;
        // The plain query starts with "user_id=secret-user"; its first 9 bytes fill exactly 12
        // Base64 characters, so those 12 appear at the start of any logged "q" value.
        EXPECT_EQ(line.find(base64Encode("user_id=secret-user").substr(0, 12)), std::string::npos) << line;
    }
}
