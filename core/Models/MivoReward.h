#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Json.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace velotra {

/// Status of a campaign event's reward.
using MivoRewardStatus = std::int32_t;
inline constexpr MivoRewardStatus MivoRewardStatusReceivable = 0;       ///< "receivable"
inline constexpr MivoRewardStatus MivoRewardStatusAlreadyReceived = 1;  ///< "already_received"
inline constexpr MivoRewardStatus MivoRewardStatusUnknown = 2;          ///< anything else, absent included

/// The reward a user earns when a campaign event happens. Built once from the
/// event's "reward" object; the status and the rewarded flag are the only
/// state that changes afterwards; both are atomic.
class VELOTRA_EXPORT MivoReward {
public:
    /// `initWithDictionary:`. Lenient: anything that is not an object reads as
    /// an empty one.
    explicit MivoReward(const Json& dictionary);
    MivoReward() = delete;

    const std::optional<std::string>& issueMethod() const { return issueMethod_; }
    /// "amount", read as an unsigned 32-bit value.
    std::uint64_t amount() const { return amount_; }
    MivoRewardStatus status() const { return status_.load(); }
    void setStatus(MivoRewardStatus status) { status_.store(status); }
    const std::optional<std::string>& statusCheckUrl() const { return statusCheckUrl_; }
    /// "ttl", read as an unsigned 32-bit value; 0 when absent.
    std::uint64_t ttl() const { return ttl_; }
    /// "extra" object; empty when absent, not an object or nested deeper than
    /// json::kMaxCopyDepth. Read it with the
    /// json:: readers (a const `operator[]` on a missing key is undefined).
    const Json& extra() const { return extra_; }

    /// `isReceivable`: true unless the status is already received (so an
    /// unknown status counts as receivable).
    bool isReceivable() const { return status_.load() != MivoRewardStatusAlreadyReceived; }
    /// `getReceivableAmount`: the amount while receivable, else 0.
    std::uint64_t getReceivableAmount() const { return isReceivable() ? amount_ : 0; }
    /// `isRewarded`: the local flag.
    bool isRewarded() const { return rewarded_.load(); }
    /// `markAsRewarded`: sets the local flag; there is no way back.
    void markAsRewarded() { rewarded_.store(true); }

private:
    std::optional<std::string> issueMethod_;
    std::uint64_t amount_ = 0;
    std::atomic<MivoRewardStatus> status_{MivoRewardStatusUnknown};
    std::optional<std::string> statusCheckUrl_;
    std::uint64_t ttl_ = 0;
    Json extra_ = Json::object();
    std::atomic<bool> rewarded_{false};
};

}  // namespace velotra
