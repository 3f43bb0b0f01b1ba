#pragma once

// Test support: text keys made to collide in the standard library's string
// hash, as a hostile server could send them.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velotra::testing {

// `count` keys of 16 bytes that all share one value of the standard library's
// string hash (its unkeyed 64-bit Murmur variant, seed 0xc70f6907): for each
// free first block the second block is solved, so that the state after both
// is the same. Callers check the collision: another library hashes otherwise.
inline std::vector<std::string> keysWithOneStandardHash(std::uint64_t count) {
    constexpr std::uint64_t mul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
    std::uint64_t inverse = mul;
    for (int i = 0; i < 6; ++i) inverse *= 2 - mul * inverse;
    auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };
    auto block = [&](std::uint64_t k) { return shiftMix(k * mul) * mul; };
    auto blockFor = [&](std::uint64_t mixed) { return shiftMix(mixed * inverse) * inverse; };
    const std::uint64_t start = 0xc70f6907ULL ^ (16 * mul);
    const std::uint64_t target = 0x0123456789abcdefULL;
    std::vector<std::string> keys;
    keys.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t first = 0x3030303030303030ULL + i;
        const std::uint64_t second = blockFor((target * inverse) ^ ((start ^ block(first)) * mul));
        char key[16];
        std::memcpy(key, &first, 8);
        std::memcpy(key + 8, &second, 8);
        keys.emplace_back(key, sizeof key);
    }
    return keys;
}

}  // namespace velotra::testing
