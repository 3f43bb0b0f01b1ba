#pragma once

#include <velotra/VelotraExport.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velotra {

/// The landing that the in-app browser times: the title of its navigation bar,
/// the page it loads first, the minimum stay that earns the landing reward and
/// the reward shown. An immutable value, built by the landing reward manager
/// for each click.
class VELOTRA_EXPORT MivoLandingInfo {
public:
    /// `initWithTitle:url:durationInMillis:reward:`
    MivoLandingInfo(std::optional<std::string> title, std::string url, std::int64_t durationInMillis,
                    std::int64_t reward)
        : title_(std::move(title)), url_(std::move(url)), durationInMillis_(durationInMillis), reward_(reward) {}
    MivoLandingInfo() = delete;

    const std::optional<std::string>& title() const { return title_; }
    const std::string& url() const { return url_; }
    /// Minimum stay in milliseconds; 0 when the item has no landed event.
    std::int64_t durationInMillis() const { return durationInMillis_; }
    /// Points; 0 when nothing can be received.
    std::int64_t reward() const { return reward_; }

private:
    const std::optional<std::string> title_;
    const std::string url_;
    const std::int64_t durationInMillis_;
    const std::int64_t reward_;
};

}  // namespace velotra
