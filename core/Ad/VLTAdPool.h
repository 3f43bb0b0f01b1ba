#pragma once

#include <VelotraExport.h>

#include "core/Models/VLTAd.h"

#include <memory>
#include <mutex>
#include <vector>

namespace velotra {

/// The process-wide list of every loaded ad that is still alive somewhere, so
/// that a reward granted through one copy of a campaign reaches every copy.
/// Holds ads weakly: it never keeps an ad alive, and an update never touches
/// an ad that is gone (each live entry is held for the length of its update).
/// Entries of released ads are dropped on every registration and every reward.
/// Thread-safe; the kit calls it on the main thread.
class VELOTRA_EXPORT VLTAdPool {
public:
    using WeakList = std::vector<std::weak_ptr<VLTAd>>;

    /// `sharedInstance`: the one pool, created on first use.
    static std::shared_ptr<VLTAdPool> sharedInstance();

    /// `+registerAd:` - appends the ad (null is ignored); the same ad may
    /// stand in the list more than once. Drops released entries.
    static void registerAd(const std::shared_ptr<VLTAd>& ad);

    /// `+setParticipated:` - spreads a granted reward: every pooled ad whose
    /// id equals `ad`'s (as text; a nil id never matches) is marked rewarded
    /// and takes `ad`'s creative's video metadata (null included), `ad`
    /// itself too when it is pooled. Null is ignored. Drops released entries.
    static void setParticipated(const std::shared_ptr<VLTAd>& ad);

    /// `pool`: a copy of the list, released entries included.
    WeakList pool() const;
    /// `setPool:`
    void setPool(WeakList pool);

    VLTAdPool(const VLTAdPool&) = delete;
    VLTAdPool& operator=(const VLTAdPool&) = delete;

private:
    VLTAdPool() = default;
    void add(const std::shared_ptr<VLTAd>& ad);
    std::vector<std::shared_ptr<VLTAd>> compactAndCollect();

    mutable std::mutex mutex_;
    WeakList pool_;
};

}  // namespace velotra
