/*
 * Tests profile construction and dictionary forms against fixed device identifiers installed
 * before each test, plus lenient reading and the session's dictionary form.
 */
#include <velotra/core/Models/VLTUserProfile.h>

#include <velotra/platform/Services/AdvertisingIdentifiers.h>
#include <velotra/platform/Services/Services.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

// Fixed identifier strings; SetUp hands them to the platform service so the captured values can be
// compared.
constexpr const char* kAdId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
constexpr const char* kIfv = "0A1B2C3D-0000-4000-8000-00000000ABCD";

class VLTUserProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto ids = platform::Services::advertisingIdentifiers();
        ids->setAdvertisingIdentifier(kAdId);
        ids->setIdentifierForVendor(kIfv);
    }
};

// A profile with birth year 0 and no session writes neither "birth_year" nor "session_key", yet it
// always writes "gender".
TEST_F(VLTUserProfileTest, CapturesDeviceIdentifiersAndWritesItsDictionary) {
    VLTUserProfile plain("user-1");
    EXPECT_EQ(plain.birthYear(), 0u);
    EXPECT_EQ(plain.gender(), VLTGenderUnknown);
    EXPECT_EQ(plain.adId(), kAdId);
    EXPECT_EQ(plain.ifv(), kIfv);
    EXPECT_FALSE(plain.isSessionRegistered());
    EXPECT_EQ(plain.toDictionary(), (Json{{"user_id", "user-1"}, {"ad_id", kAdId}, {"ifv", kIfv}, {"gender", ""}}));

    VLTUserProfile full("user-2", 1990, VLTGenderFemale);
    // Setting a session that has a key adds "session_key"; the session's device id "77" is not
    // written.
    full.setSession(std::make_shared<VLTSession>("key-1", "77"));
    EXPECT_EQ(full.toDictionary(), (Json{{"user_id", "user-2"},
                                         {"ad_id", kAdId},
                                         {"ifv", kIfv},
                                         {"birth_year", 1990},
                                         {"gender", "F"},
                                         {"session_key", "key-1"}}));

    // Gender 7 is neither male nor female, so it writes ""; with the identifiers cleared, gender
    // is the only key left.
    VLTUserProfile nothing(std::nullopt, 0, 7);
    nothing.setAdId(std::nullopt);
    nothing.setIfv(std::nullopt);
    EXPECT_EQ(nothing.toDictionary(), (Json{{"gender", ""}}));
}

// Writes, then reads back: the identifiers in the copy come from the dictionary, since
// fromDictionary never asks the platform.
TEST_F(VLTUserProfileTest, RoundTripsThroughItsDictionary) {
    VLTUserProfile original("user-3", 1985, VLTGenderMale);
    original.setSession(std::make_shared<VLTSession>("key-3", "12"));
    auto copy = VLTUserProfile::fromDictionary(original.toDictionary());
    EXPECT_EQ(copy->userId(), "user-3");
    EXPECT_EQ(copy->birthYear(), 1985u);
    EXPECT_EQ(copy->gender(), VLTGenderMale);
    EXPECT_EQ(copy->adId(), kAdId);
    EXPECT_EQ(copy->ifv(), kIfv);
    EXPECT_TRUE(copy->isSessionRegistered());
    EXPECT_EQ(copy->session()->sessionKey(), "key-3");
    EXPECT_EQ(copy->session()->deviceId(), std::nullopt) << "the dictionary carries no device id";
}

// Every case reads with SetUp's identifiers installed, yet the identifiers stay nil, which shows
// that fromDictionary leaves the device alone.
TEST_F(VLTUserProfileTest, ReadsLenientlyWithoutTouchingTheDevice) {
    struct Case {
        Json dictionary;
        VLTGender gender;
        std::uint64_t birthYear;
    } cases[] = {
        {Json::object(), VLTGenderUnknown, 0},
        {{{"gender", "X"}}, VLTGenderUnknown, 0},
        {{{"gender", "F"}, {"birth_year", "2001"}}, VLTGenderFemale, 2001},
        {{{"gender", 1}, {"birth_year", 1999.7}}, VLTGenderUnknown, 1999},
        {{{"birth_year", -1}}, VLTGenderUnknown, 0},  // a negative year is unknown, not 2^64 - 1
        {{{"birth_year", nullptr}, {"gender", nullptr}}, VLTGenderUnknown, 0},
    };
    // Text "2001" and 1999.7 both read as whole years, a numeric gender stays unknown, and -1 and
    // null read as 0.
    for (const auto& c : cases) {
        auto profile = VLTUserProfile::fromDictionary(c.dictionary);
        EXPECT_EQ(profile->gender(), c.gender) << c.dictionary;
        EXPECT_EQ(profile->birthYear(), c.birthYear) << c.dictionary;
        EXPECT_EQ(profile->userId(), std::nullopt);
        EXPECT_EQ(profile->adId(), std::nullopt);
        EXPECT_EQ(profile->ifv(), std::nullopt);
        // Each profile has a session object even without session keys, but that session is not
        // registered.
        ASSERT_NE(profile->session(), nullptr);
        EXPECT_FALSE(profile->isSessionRegistered());
    }
    // A JSON array is not an object, so it reads as empty and the profile stays unregistered.
    EXPECT_FALSE(VLTUserProfile::fromDictionary(Json::array())->isSessionRegistered());
}

// A numeric device id reads back as its decimal text, and toDictionary writes the key alone.
TEST(VLTSessionTest, ReadsDeviceIdAsTextAndWritesOnlyTheKey) {
    auto session = VLTSession::fromDictionary({{"session_key", "abc"}, {"device_id", 4242}});
    EXPECT_EQ(session->sessionKey(), "abc");
    EXPECT_EQ(session->deviceId(), "4242");
    EXPECT_EQ(session->toDictionary(), (Json{{"session_key", "abc"}}));

    // A device id without a key: not registered, and nothing to write back.
    auto keyless = VLTSession::fromDictionary({{"device_id", "9"}});
    EXPECT_EQ(keyless->sessionKey(), std::nullopt);
    EXPECT_EQ(keyless->toDictionary(), Json::object());
    // A keyless session leaves the profile unregistered and keeps "session_key" out of its
    // dictionary.
    VLTUserProfile profile("u");
    profile.setSession(keyless);
    EXPECT_FALSE(profile.isSessionRegistered());
    EXPECT_FALSE(profile.toDictionary().contains("session_key"));
}

}  // namespace
}  // namespace velotra
