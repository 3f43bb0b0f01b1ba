#pragma once

#include <cstdint>

namespace velotra::platform {

/// Errors of media items: the domain and code of the error a player reports
/// when its item cannot be played (MivoPlayerProtocol::error(), MediaItem::error()).
namespace media_error {
inline constexpr const char* kDomain = "VelotraMediaErrorDomain";
/// The URL is not http or https.
inline constexpr std::int64_t kUnsupportedURL = 1;
/// The transfer failed: network, time-out, TLS.
inline constexpr std::int64_t kTransferFailed = 2;
/// The server answered with a final status outside 2xx.
inline constexpr std::int64_t kBadStatus = 3;
/// The file has no movie header with a usable duration.
inline constexpr std::int64_t kUnreadable = 4;
}  // namespace media_error

}  // namespace velotra::platform
