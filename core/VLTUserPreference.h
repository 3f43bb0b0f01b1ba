#pragma once

#include <velotra/VelotraExport.h>

#include <cstdint>

namespace velotra {

/// How the kit plays video creatives automatically.
using VLTAutoPlayType = std::int32_t;
/// Follow the creative's own autoplay value.
inline constexpr VLTAutoPlayType VLTAutoPlayTypeDefault = 0;
inline constexpr VLTAutoPlayType VLTAutoPlayTypeNever = 1;
inline constexpr VLTAutoPlayType VLTAutoPlayTypeAlways = 2;
inline constexpr VLTAutoPlayType VLTAutoPlayTypeWifiOnly = 3;

/// The user's preferences, set on the facade by the host. Immutable.
class VELOTRA_EXPORT VLTUserPreference {
public:
    /// `initWithAutoPlayType:`
    explicit VLTUserPreference(VLTAutoPlayType autoplayType = VLTAutoPlayTypeDefault);

    VLTAutoPlayType autoplayType() const { return autoplayType_; }

private:
    const VLTAutoPlayType autoplayType_;
};

}  // namespace velotra
