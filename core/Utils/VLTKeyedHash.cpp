/*
 * Computes a keyed 64-bit string hash with the SipHash-2-4 structure: two rounds for each 8-byte
 * message word and four finalization rounds. sipHash24 takes its key as an argument, so results
 * for a fixed key can be reproduced. operator() instead uses a per-process random key made on
 * first use, so its values differ from one process to the next.
 */
#include <velotra/core/Utils/VLTKeyedHash.h>

#include <cstring>
#include <random>
#include <sys/random.h>

namespace velotra {
namespace {

// The shift count b must be 1 to 63, since 64 - b would otherwise shift by the full width; callers
// pass only 13, 16, 17, 21 and 32.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// Builds the word from p[7] down to p[0], so p[0] lands in the low byte whatever the host byte
// order. Exactly 8 bytes are read.
std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];  // little-endian, as the algorithm defines
    return v;
}

struct State {
    std::uint64_t v0, v1, v2, v3;
    // One add-rotate-xor round mixing all four state words.
    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    // Injects the word into v3 before the two rounds and into v0 after them.
    void absorb(std::uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

// The function-local static is initialized once, and its initialization is thread-safe. getrandom
// may return fewer bytes than asked, so the loop continues from the current offset. An error or
// zero return stops the loop, and then the whole key is refilled from std::random_device.
const VLTKeyedHash::Key& processKey() {
    static const VLTKeyedHash::Key key = [] {
        VLTKeyedHash::Key k{};
        std::size_t got = 0;
        while (got < k.size()) {
            const ssize_t n = ::getrandom(k.data() + got, k.size() - got, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got < k.size()) {
            std::random_device device;
            for (auto& byte : k) byte = static_cast<std::uint8_t>(device());
        }
        return k;
    }();
    return key;
}

}  // namespace

std::uint64_t VLTKeyedHash::sipHash24(const Key& key, std::string_view text) noexcept {
    const std::uint64_t k0 = load64(key.data());
    const std::uint64_t k1 = load64(key.data() + 8);
    // Each key half is XORed with the algorithm's fixed initialization constants to seed the four
    // state words.
    State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
            k1 ^ 0x7465646279746573ULL};
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    // Rounds n down to a multiple of 8. For 13 bytes, whole is 8: one full word plus 5 tail bytes.
    const std::size_t whole = n & ~std::size_t{7};
    for (std::size_t i = 0; i < whole; i += 8) s.absorb(load64(p + i));
    // The final word carries the low byte of the length in its top byte, with tail bytes in
    // little-endian order below it. For 13 bytes that is 13 << 56 with bytes 8 to 12 in bits 0 to
    // 39. An empty string gives 0.
    std::uint64_t last = static_cast<std::uint64_t>(n & 0xff) << 56;
    for (std::size_t i = whole; i < n; ++i) last |= static_cast<std::uint64_t>(p[i]) << (8 * (i - whole));
    s.absorb(last);
    // Marks the start of finalization before the four closing rounds.
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// On platforms with a 32-bit size_t, the cast keeps only the low 32 bits of the hash.
std::size_t VLTKeyedHash::operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(sipHash24(processKey(), text));
}

}  // namespace velotra
