/*
 * Checks three things about archives: a round trip keeps integers and floats apart; encode refuses
 * non-objects and nesting past 64; decode turns corrupt or foreign bytes into nullopt with a
 * reason, without throwing.
 */
#include <velotra/platform/Foundation/Archive.h>
#include <velotra/platform/Foundation/Json.h>

#include <gtest/gtest.h>

#include <string>

using velotra::platform::Archive;
using velotra::Json;
using velotra::platform::Data;

namespace {

// Chains `levels` objects under the key "n": nested(3) is {"n":{"n":{}}}. So nested(64) sits
// exactly at the limit and nested(65) goes one past it.
Json nested(std::size_t levels) {
    Json root = Json::object();
    Json* cursor = &root;
    for (std::size_t i = 1; i < levels; ++i) cursor = &((*cursor)["n"] = Json::object());
    return root;
}

}  // namespace

TEST(ArchiveTest, RoundTripKeepsKindsOfValues) {
    Json profile = {{"user_id", "u-1"},     {"year", 1990},        {"ratio", 1.0},
                    {"big", -9007199254740993LL}, {"adult", true},  {"gender", nullptr},
                    {"session", {{"session_key", "k"}, {"device_id", 42}}},
                    {"list", Json::array({1, "two", 3.5, false})}};
    auto data = Archive::encode(profile);
    ASSERT_TRUE(data);
    auto back = Archive::decode(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, profile);
    // The 1.0 must come back as a float and 1990 as an integer, though the two compare alike as
    // numbers.
    EXPECT_TRUE((*back)["ratio"].is_number_float());
    EXPECT_TRUE((*back)["year"].is_number_integer());
}

TEST(ArchiveTest, EncodeRefusesNonDictionariesAndTooDeepNesting) {
    std::string error;
    EXPECT_FALSE(Archive::encode(Json::array({1}), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Archive::encode(Json("text")));
    EXPECT_TRUE(Archive::encode(nested(64)));
    EXPECT_FALSE(Archive::encode(nested(65)));
}

TEST(ArchiveTest, DecodeRejectsAnythingElseWithoutThrowing) {
    Data good = *Archive::encode({{"a", 1}});
    Data wrongMagic = good;
    wrongMagic[0] = 'X';
    Data otherVersion = good;
    // Byte 4 is the version byte that follows the four magic bytes.
    otherVersion[4] = 2;
    Data truncated(good.begin(), good.end() - 1);
    Data trailing = good;
    trailing.push_back(0);
    Data array{'V', 'A', 'R', 'C', 1};
    for (auto b : Json::to_cbor(Json::array({1}))) array.push_back(b);
    // 100000 nested one-element arrays: must fail cleanly, not recurse off the stack.
    Data deep{'V', 'A', 'R', 'C', 1};
    // 0x81 is the CBOR head of a one-element array, so this is 100000 nested arrays around the
    // integer 1 (0x01).
    deep.insert(deep.end(), 100000, 0x81);
    deep.push_back(0x01);
    // A string that claims more bytes than there are.
    Data shortString{'V', 'A', 'R', 'C', 1, 0xA1, 0x7B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 'a'};

    const std::pair<const char*, Data> cases[] = {
        {"empty", {}},           {"wrong magic", wrongMagic}, {"other version", otherVersion},
        {"truncated", truncated}, {"trailing", trailing},     {"non-dictionary", array},
        {"too deep", deep},       {"short string", shortString},
    };
    for (const auto& [name, bytes] : cases) {
        std::string error;
        std::optional<Json> out;
        EXPECT_NO_THROW(out = Archive::decode(bytes, &error)) << name;
        EXPECT_FALSE(out) << name;
        EXPECT_FALSE(error.empty()) << name;
        // The deep case must fail at the depth limit, whose message contains "deeper", and not
        // somewhere else in the parser.
        if (std::string(name) == "too deep") {
            EXPECT_NE(error.find("deeper"), std::string::npos) << error;
        }
    }
}
