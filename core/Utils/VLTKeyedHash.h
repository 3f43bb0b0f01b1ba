#pragma once

#include <velotra/VelotraExport.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velotra {

/// The hash of hash tables whose keys come from outside (ids a server sends):
/// SipHash-2-4 with a random key drawn once per process, so no sender can
/// choose keys that all land in one bucket and turn each lookup into a walk.
/// The standard string hash is unkeyed, and colliding keys for it are easy
/// to make.
///
/// Stateless and thread-safe; the key is made on first use.
struct VELOTRA_EXPORT VLTKeyedHash {
    using Key = std::array<std::uint8_t, 16>;

    std::size_t operator()(std::string_view text) const noexcept;
    std::size_t operator()(const std::string& text) const noexcept { return (*this)(std::string_view(text)); }

    /// SipHash-2-4 of `text` under `key` (the process's key is one such).
    static std::uint64_t sipHash24(const Key& key, std::string_view text) noexcept;
};

}  // namespace velotra
