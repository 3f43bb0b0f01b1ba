#include <velotra/core/Utils/VLTKeyedHash.h>

#include <gtest/gtest.h>

#include <numeric>

namespace velotra {
namespace {

TEST(KeyedHashTest, SipHashReferenceValuesAndAKeyOfItsOwn) {
    VLTKeyedHash::Key key{};
    std::iota(key.begin(), key.end(), std::uint8_t{0});
    std::string message;
    for (int i = 0; i < 15; ++i) message.push_back(static_cast<char>(i));
    // The algorithm's published values for key 00..0f and message 00..(n-1).
    const std::pair<std::size_t, std::uint64_t> cases[] = {
        {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL}, {2, 0x0d6c8009d9a94f5aULL},
        {3, 0x85676696d7fb7e2dULL}, {15, 0xa129ca6149be45e5ULL}};
    for (const auto& [length, expected] : cases)
        EXPECT_EQ(VLTKeyedHash::sipHash24(key, std::string_view(message).substr(0, length)), expected) << length;

    // The process's key is random: not the all-zero or the reference key, and
    // stable within the process.
    const VLTKeyedHash hash;
    const std::string_view id = "ad-1";
    EXPECT_NE(hash(id), VLTKeyedHash::sipHash24(key, id));
    EXPECT_NE(hash(id), VLTKeyedHash::sipHash24(VLTKeyedHash::Key{}, id));
    EXPECT_EQ(hash(id), hash(std::string(id)));
}

}  // namespace
}  // namespace velotra
