#pragma once

#include <velotra/VelotraExport.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace velotra {

/// The configuration's numbering of environments, read only by the inquiry
/// page: 1 selects the production page, any other value (0, 2, ...) the beta
/// page. A type of its own: the server configuration's VLTServerEnvironment
/// numbers them differently (there 2 is production), and one cannot be passed
/// where the other is meant.
enum class VLTEnvironment : std::int32_t {
    Beta = 0,
    Production = 1,
};

/// The host's configuration of the kit, handed to Velotra::initializeWithConfig.
///
/// App id, environment and logging are fixed when it is made; `enableWidget`
/// and `appGroupId` may be set afterwards (set them before handing the
/// configuration over: the provider reads the app-group id once). Thread-safe.
class VELOTRA_EXPORT VLTConfig {
public:
    /// The plain initialiser is unavailable: a configuration always has an app id.
    VLTConfig() = delete;

    /// `initWithAppId:environment:logging:`
    VLTConfig(std::string appId, VLTEnvironment environment, bool logging);
    /// The same with the environment as its plain number (1: production). A
    /// VLTServerEnvironment is not taken here.
    VLTConfig(std::string appId, std::int32_t environment, bool logging);

    /// `initWithAppId:`: environment 1 (production), logging off.
    explicit VLTConfig(std::string appId);

    VLTConfig(const VLTConfig&) = delete;
    VLTConfig& operator=(const VLTConfig&) = delete;

    const std::string& appId() const { return appId_; }

    /// Only the inquiry page reads it: 1 selects the production page, any other
    /// value the other page.
    VLTEnvironment environment() const { return environment_; }

    /// The logging gate.
    bool logging() const { return logging_; }

    /// Whether the signed-in profile is archived for widgets. Default false.
    bool enableWidget() const { return enableWidget_.load(); }
    void setEnableWidget(bool enable) { enableWidget_.store(enable); }

    /// Suite name of the shared store and of the widget profile archive. Default nil.
    std::optional<std::string> appGroupId() const;
    void setAppGroupId(std::optional<std::string> appGroupId);

private:
    const std::string appId_;
    const VLTEnvironment environment_;
    const bool logging_;
    std::atomic<bool> enableWidget_{false};
    mutable std::mutex mutex_;
    std::optional<std::string> appGroupId_;
};

}  // namespace velotra
