#pragma once

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTKeyedHash.h>

#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velotra {

/// The process-wide list of every loaded ad that is still alive somewhere, so
/// that a reward granted through one copy of a campaign reaches every copy.
/// Holds ads weakly: it never keeps an ad alive, and an update never touches
/// an ad that is gone (each live entry is held for the length of its update).
/// Indexed by ad id, so registering an ad or spreading a reward costs the
/// same however many ads are live: a registration appends, and a reward
/// touches only the entries of its id. A pooled ad tells the pool when it is
/// released; the entries of an id (or of the ads without one) are compacted
/// once half of them are released, so the pool never walks the entries of
/// other ads, and a page of ads costs time in proportion to its size. An id
/// whose entries are all gone stays indexed, empty, until half of the index
/// is such ids. The ids come from the server, so the index hashes them with a
/// per-process key: ids chosen to collide cost what ordinary ones do.
/// Thread-safe; the kit calls it on the main thread, and an ad may be
/// released on any thread.
class VLTAdPool {
public:
    using WeakList = std::vector<std::weak_ptr<VLTAd>>;

    /// `sharedInstance`: the one pool, created on first use.
    static std::shared_ptr<VLTAdPool> sharedInstance();

    /// `+registerAd:` - appends the ad (null is ignored); the same ad may
    /// stand in the list more than once.
    static void registerAd(const std::shared_ptr<VLTAd>& ad);

    /// `+setParticipated:` - spreads a granted reward: every pooled ad whose
    /// id equals `ad`'s (as text; a nil id never matches) and that was loaded
    /// for the same user (VLTAd::user) is marked participated whatever its
    /// reward kind (VLTAd::markParticipated) and takes `ad`'s creative's video
    /// metadata (null included), `ad` itself too when it is pooled. Another
    /// user's copies are left alone. Null is ignored. Drops released entries
    /// of that id.
    static void setParticipated(const std::shared_ptr<VLTAd>& ad);

    /// `pool`: a copy of the list in registration order, released entries not
    /// yet compacted included.
    WeakList pool() const;
    void setPool(WeakList pool);

    VLTAdPool(const VLTAdPool&) = delete;
    VLTAdPool& operator=(const VLTAdPool&) = delete;

private:
    friend class VLTAd;
    friend class VLTAdPoolTestAPI;

    struct Entry {
        std::uint64_t order;
        std::weak_ptr<VLTAd> ad;
    };
    struct Bucket {
        std::vector<Entry> entries;
        // Entries whose ad said it was released since the last compaction.
        std::size_t released = 0;
    };

    /// Sets VLTAd's release notice to released().
    VLTAdPool();
    void add(const std::shared_ptr<VLTAd>& ad);
    void addLocked(const std::shared_ptr<VLTAd>& ad, const std::optional<std::string>& id);
    std::vector<std::shared_ptr<VLTAd>> compactAndCollect(const std::string& id);
    void compactLocked(Bucket& bucket);
    void keepEmptiedLocked();
    /// From a pooled ad's destructor (its release notice): `entries` of the ad
    /// with this id are released.
    static void released(const std::optional<std::string>& id, std::uint32_t entries) noexcept;

    mutable std::mutex mutex_;
    // Ads with an id, by id; ads without one (they never match) apart.
    using Index = std::unordered_map<std::string, Bucket, VLTKeyedHash>;
    Index byId_;
    Bucket withoutId_;
    std::uint64_t nextOrder_ = 0;
    std::size_t entries_ = 0;
    // Ids whose entries are all gone, kept for the next registration of the id.
    std::size_t emptyBuckets_ = 0;
    static constexpr std::size_t kMinimumEmptyBuckets = 64;
};

}  // namespace velotra
