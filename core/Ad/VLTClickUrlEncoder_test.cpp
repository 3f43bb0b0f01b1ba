/*
 * Tests VLTClickUrlEncoder at fixed times through a table of macro cases, the clock-driven
 * encode() with a manual clock, literal checksums worked out by hand, and which query fields
 * generateChecksum covers. The literal checksums hold only for the default prefix, so that test
 * skips under any other. The coverage and injection tests compare checksums against each other and
 * need no literals. Each test builds its own profiles and ads through the helpers below.
 */
#include <velotra/core/Ad/VLTClickUrlEncoder.h>

#include <velotra/core/Ad/VLTRequestChecksum.h>
#include <velotra/core/Utils/VLTStringExtra.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

// Builds the profile from its dictionary form and leaves out a key whose value is nullopt, so a
// missing user id or vendor id can be tested.
std::shared_ptr<VLTUserProfile> profile(std::optional<std::string> userId, std::optional<std::string> ifv) {
    Json d = Json::object();
    if (userId) d["user_id"] = *userId;
    if (ifv) d["ifv"] = *ifv;
    return VLTUserProfile::fromDictionary(d);
}

// Every test ad belongs to unit "unit-1" and carries the zero wall time; the encoder never reads
// the fetch time.
std::shared_ptr<VLTAd> ad(const Json& fields) {
    return std::make_shared<VLTAd>(fields, "unit-1", platform::Clock::WallTime{});
}

// The literal checksums below were worked out with md5sum over the signing
// text, for the default prefix.
bool defaultPrefix() {
    // Lets the literal-checksum test skip, rather than fail, when another prefix is in use.
    return VLTRequestChecksum::prefix() == "vlt";
}

TEST(VLTClickUrlEncoder, FillsTheMacrosInOrder) {
    const auto user = profile("user-1", "IFV-1");
    const auto payloadAd = ad({{"id", 1}, {"payload", "a+b/c="}, {"extra", {{"k", "v w"}}}});
    const auto plainAd = ad({{"id", 2}});
    struct Case {
        const char* name;
        std::optional<std::string> url;
        std::shared_ptr<VLTAd> ad;
        std::shared_ptr<VLTUserProfile> profile;
        std::int64_t t;
        std::optional<std::string> expected;
    };
    // Each case passes T directly, so the clock plays no part; 2147483748 lies past the largest
    // 32-bit signed value and still gives slot 2147482800, which is 596523 whole hours.
    const Case cases[] = {
        {"last second of an hour", "x:?s=__slot__&t=__device_timestamp__", nullptr, user, 7199, "x:?s=3600&t=7199"},
        {"first second of an hour", "x:?s=__slot__&t=__device_timestamp__", nullptr, user, 7200, "x:?s=7200&t=7200"},
        {"the epoch", "x:?s=__slot__&t=__device_timestamp__", nullptr, user, 0, "x:?s=0&t=0"},
        {"after 2038 the clock still counts", "x:?s=__slot__&t=__device_timestamp__", nullptr, user, 2147483748,
         "x:?s=2147482800&t=2147483748"},
        {"every occurrence of a macro", "x:?r=__reward__&r2=__reward__&b=__base_reward____base_reward__", nullptr,
         user, 1, "x:?r=0&r2=0&b=00"},
        {"no macro at all", "https://c.example/p?a=1#f", nullptr, user, 1, "https://c.example/p?a=1#f"},
        {"payload and extra of an ad, encoded", "x:?p=__campaign_payload__&e=__campaign_extra__", payloadAd, user, 1,
         "x:?p=a%2Bb%2Fc%3D&e=%7B%22k%22%3A%22v%20w%22%7D"},
        {"an ad without payload or extra keeps those macros", "x:?p=__campaign_payload__&e=__campaign_extra__",
         plainAd, user, 1, "x:?p=__campaign_payload__&e=__campaign_extra__"},
        {"an empty extra is the empty object", "x:?e=__campaign_extra__", ad({{"extra", Json::object()}}), user, 1,
         "x:?e=%7B%7D"},
        {"an extra of another kind counts as none", "x:?e=__campaign_extra__", ad({{"extra", "text"}}), user, 1,
         "x:?e=__campaign_extra__"},
        {"an article keeps payload and extra macros", "x:?p=__campaign_payload__&e=__campaign_extra__", nullptr, user,
         1, "x:?p=__campaign_payload__&e=__campaign_extra__"},
        {"user id as a query value", "x:?u=__unit_device_token__", nullptr, profile("a b&c", "IFV-1"), 1,
         "x:?u=a%20b%26c"},
        {"non-ASCII user id as UTF-8 escapes", "x:?u=__unit_device_token__", nullptr, profile("\xC3\xA9", "IFV-1"), 1,
         "x:?u=%C3%A9"},
        {"vendor id as it is", "x:?v=__ifv__", nullptr, user, 1, "x:?v=IFV-1"},
        {"a macro word inside a value is filled later", "x:?p=__campaign_payload__", ad({{"payload", "q__ifv__"}}),
         user, 1, "x:?p=qIFV-1"},
        {"no vendor id needed without the macro", "x:?u=__unit_device_token__", nullptr, profile("u", std::nullopt), 1,
         "x:?u=u"},
        {"no vendor id for the macro", "x:?v=__ifv__", nullptr, profile("u", std::nullopt), 1, std::nullopt},
        {"no user id", "x:?s=__slot__", nullptr, profile(std::nullopt, "IFV-1"), 1, std::nullopt},
        {"no profile", "x:?s=__slot__", nullptr, nullptr, 1, std::nullopt},
        {"no click URL", std::nullopt, nullptr, user, 1, std::nullopt},
        {"extra that is no UTF-8 cannot be written", "x:?e=1", ad({{"extra", {{"k", "\xFF"}}}}), user, 1,
         std::nullopt},
    };
    // SCOPED_TRACE tags a failure with its case name, since every case shares the one EXPECT_EQ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VLTClickUrlEncoder(c.url, c.ad, c.profile).encode(c.t), c.expected);
    }
}

TEST(VLTClickUrlEncoder, ReadsThePlatformClockInWholeSeconds) {
    auto clock = testing::installManualClock();  // 2026-01-01T00:00:00Z
    // The 0.9 second is truncated, so T is 3599 past the starting point; that start lies on an
    // hour, so the slot is the start itself, 1767225600, and the timestamp 1767229199.
    clock->advance(platform::seconds(3599.9));
    const auto url = VLTClickUrlEncoder("x:?s=__slot__&t=__device_timestamp__", nullptr, profile("u", std::nullopt))
                         .encode();
    EXPECT_EQ(url, "x:?s=1767225600&t=1767229199");
}

TEST(VLTClickUrlEncoder, ChecksumsWorkedOutByHand) {
    if (!defaultPrefix()) GTEST_SKIP() << "the literals are for the default checksum prefix";
    // Holds every signed field plus the macros; the two encodes below differ in slot and ts, but
    // only slot is among the signed fields.
    const std::string campaign =
        "https://c.example/click?device_id=D1&ifa=A1&unit_device_token=__unit_device_token__&app_id=app-1"
        "&campaign_id=77&campaign_type=cpc&campaign_name=Spring&campaign_owner_id=9&campaign_is_media=0"
        "&slot=__slot__&reward=__reward__&base_reward=__base_reward__&ts=__device_timestamp__&check=__check__";
    const auto user = profile("user-1", "IFV-1");
    // vlt:D1:A1:user-1:app-1:77:cpc:Spring:9:0:3600:0:0
    auto at7199 = VLTClickUrlEncoder(campaign, nullptr, user).encode(7199);
    ASSERT_TRUE(at7199);
    // Only the tail from the last "check=" is compared, which isolates the checksum from the rest
    // of the URL.
    EXPECT_EQ(at7199->substr(at7199->rfind("check=")), "check=7ba3e5792b237789fea069a4f1ab9de5");
    // vlt:D1:A1:user-1:app-1:77:cpc:Spring:9:0:7200:0:0
    auto at7200 = VLTClickUrlEncoder(campaign, nullptr, user).encode(7200);
    ASSERT_TRUE(at7200);
    EXPECT_EQ(at7200->substr(at7200->rfind("check=")), "check=93194821689ae11f413176cc39312169");

    // Missing fields sign as (null); the user id signs decoded:
    // vlt:(null):(null):a b&c:(null):5:(null):(null):(null):(null):(null):(null):(null)
    auto sparse = VLTClickUrlEncoder("https://c.example/c?campaign_id=5&unit_device_token=__unit_device_token__"
                                     "&check=__check__",
                                     nullptr, profile("a b&c", std::nullopt))
                      .encode(1);
    // Besides the checksum, this checks that "__check__" is replaced in place and that the space
    // and ampersand of the id become %20 and %26.
    EXPECT_EQ(sparse, "https://c.example/c?campaign_id=5&unit_device_token=a%20b%26c"
                      "&check=fff96d5bf43e1ce92f1bfb54bf7bc852");

    // A repeated name signs with its last value:
    // vlt:second:(null):(null):(null):(null):(null):(null):(null):(null):(null):(null):(null)
    EXPECT_EQ(VLTClickUrlEncoder::generateChecksum("https://c.example/c?device_id=first&device_id=second"),
              "d8ca2c52bae2cd0fa32bc00c188e6e0f");

    // Nothing readable: every field missing.
    const std::string allNull = "37315765bd2d61264d7e55619f8da758";
    // Covers text with no query at all, a URL without a query, an escape that does not decode and
    // an item without "=", all signing as an empty map.
    for (const char* unreadable : {"not a url", "https://c.example/c", "https://c.example/c?device_id=%FF",
                                   "https://c.example/c?device_id"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_EQ(VLTClickUrlEncoder::generateChecksum(unreadable), allNull);
    }
}

// Builds a query holding every signed field with value "v" plus an unsigned "other". It then
// checks that unsigned fields never move the checksum and that each signed field does.
TEST(VLTClickUrlEncoder, ChecksumCoversExactlyTheTwelveFields) {
    std::string base = "https://c.example/c?";
    for (auto name : VLTRequestChecksum::fieldNames()) base += std::string(name) + "=v&";
    base += "other=x";
    const std::string reference = VLTClickUrlEncoder::generateChecksum(base);
    // Appending a field, or changing one outside the twelve, leaves the checksum as it was.
    EXPECT_EQ(VLTClickUrlEncoder::generateChecksum(base + "&more=y"), reference);
    EXPECT_EQ(VLTClickUrlEncoder::generateChecksum(mvStringByReplacing(base, "other=x", "other=z")), reference);
    for (auto name : VLTRequestChecksum::fieldNames()) {
        SCOPED_TRACE(std::string(name));
        // Rewrites one field's value from v to w; the checksum must then differ from the
        // reference.
        const std::string changed = mvStringByReplacing(base, std::string(name) + "=v&", std::string(name) + "=w&");
        EXPECT_NE(VLTClickUrlEncoder::generateChecksum(changed), reference);
    }
    // Missing differs from empty.
    EXPECT_NE(VLTClickUrlEncoder::generateChecksum(mvStringByReplacing(base, "slot=v&", "slot=&")),
              VLTClickUrlEncoder::generateChecksum(mvStringByReplacing(base, "slot=v&", "")));
}

// A user id carrying "&campaign_id=999" must stay a single token value and leave the signed
// campaign id as it was.
TEST(VLTClickUrlEncoder, AnInsertedValueCannotAddOrOverrideASignedField) {
    const std::string url =
        "https://c.example/c?campaign_id=1&unit_device_token=__unit_device_token__&check=__check__";
    const std::string hostile = "u&campaign_id=999";

    // Encoded as a query value, the user id stays one value.
    auto encoded = VLTClickUrlEncoder(url, nullptr, profile(hostile, std::nullopt)).encode(1);
    ASSERT_TRUE(encoded);
    auto fields = mvDictionaryFromQueryComponents(*encoded);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("campaign_id"), "1");
    EXPECT_EQ(fields->at("unit_device_token"), hostile);
    // The check value equals a checksum over just the two fields present, with the token in its
    // decoded form.
    EXPECT_EQ(fields->at("check"),
              VLTRequestChecksum::checksum({{"campaign_id", "1"}, {"unit_device_token", hostile}}));

    // Kept as the query characters allow, the same id would have replaced the
    // signed campaign id.
    auto loose = mvDictionaryFromQueryComponents(
        mvStringByReplacing(url, "__unit_device_token__", mvStringByEncodingURLFormat(hostile)));
    // Form-URL encoding keeps the ampersand and equals sign, so the parser sees a second
    // campaign_id and keeps the later one, 999.
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->at("campaign_id"), "999");
}

}  // namespace
}  // namespace velotra
