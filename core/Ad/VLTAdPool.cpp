#include "core/Ad/VLTAdPool.h"

#include "core/Utils/VLTLog.h"
#include "platform/Foundation/TestHooks.h"

#include <algorithm>

namespace velotra {

std::shared_ptr<VLTAdPool> VLTAdPool::sharedInstance() {
    static const std::shared_ptr<VLTAdPool> instance = [] {
        std::shared_ptr<VLTAdPool> pool(new VLTAdPool());
        std::weak_ptr<VLTAdPool> weak = pool;
        platform::registerTestReset([weak] {
            if (auto p = weak.lock()) p->setPool({});
        });
        return pool;
    }();
    return instance;
}

namespace {

// Drops the entries of released ads; answers how many were dropped.
template <typename Bucket>
std::size_t dropReleased(Bucket& bucket) {
    const std::size_t before = bucket.size();
    bucket.erase(std::remove_if(bucket.begin(), bucket.end(), [](const auto& e) { return e.ad.expired(); }),
                 bucket.end());
    return before - bucket.size();
}

}  // namespace

VLTAdPool::WeakList VLTAdPool::pool() const {
    std::vector<const Entry*> all;
    std::lock_guard lock(mutex_);
    all.reserve(entries_);
    for (const auto& [id, bucket] : byId_)
        for (const auto& e : bucket) all.push_back(&e);
    for (const auto& e : withoutId_) all.push_back(&e);
    std::sort(all.begin(), all.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    WeakList out;
    out.reserve(all.size());
    for (const Entry* e : all) out.push_back(e->ad);
    return out;
}

void VLTAdPool::setPool(WeakList pool) {
    // Released here, outside the lock: the old index and the ads read below.
    std::unordered_map<std::string, Bucket> oldById;
    Bucket oldWithoutId;
    std::vector<std::shared_ptr<VLTAd>> held;
    held.reserve(pool.size());
    for (const auto& e : pool) held.push_back(e.lock());
    std::lock_guard lock(mutex_);
    oldById.swap(byId_);
    oldWithoutId.swap(withoutId_);
    entries_ = 0;
    sweepAt_ = kMinimumSweep;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (held[i]) {
            addLocked(held[i], held[i]->Id());
        } else {
            withoutId_.push_back(Entry{nextOrder_++, pool[i]});  // released: swept later
            ++entries_;
        }
    }
}

void VLTAdPool::addLocked(const std::shared_ptr<VLTAd>& ad, const std::optional<std::string>& id) {
    // No scan here, not even of the ad's own id (a campaign may be loaded many
    // times over): released entries go in the amortised sweep.
    Bucket& bucket = id ? byId_[*id] : withoutId_;
    bucket.push_back(Entry{nextOrder_++, ad});
    ++entries_;
    if (entries_ > sweepAt_) sweepLocked();
}

void VLTAdPool::sweepLocked() {
    for (auto it = byId_.begin(); it != byId_.end();) {
        entries_ -= dropReleased(it->second);
        it = it->second.empty() ? byId_.erase(it) : std::next(it);
    }
    entries_ -= dropReleased(withoutId_);
    // Amortised: the next sweep waits until the pool has doubled again.
    sweepAt_ = std::max(kMinimumSweep, entries_ * 2);
}

void VLTAdPool::add(const std::shared_ptr<VLTAd>& ad) {
    const std::optional<std::string>& id = ad->Id();
    std::lock_guard lock(mutex_);
    addLocked(ad, id);
}

std::vector<std::shared_ptr<VLTAd>> VLTAdPool::compactAndCollect(const std::string& id) {
    std::vector<std::shared_ptr<VLTAd>> live;
    std::lock_guard lock(mutex_);
    auto it = byId_.find(id);
    if (it == byId_.end()) return live;
    Bucket& bucket = it->second;
    entries_ -= dropReleased(bucket);
    live.reserve(bucket.size());
    for (const auto& e : bucket)
        if (auto ad = e.ad.lock()) live.push_back(std::move(ad));
    if (bucket.empty()) byId_.erase(it);
    return live;
}

void VLTAdPool::registerAd(const std::shared_ptr<VLTAd>& ad) {
    if (!ad) return;
    try {
        sharedInstance()->add(ad);
    } catch (...) {
        VLTLog("Failed to register ad to AdPool");
    }
}

void VLTAdPool::setParticipated(const std::shared_ptr<VLTAd>& ad) {
    if (!ad) return;
    try {
        const std::optional<std::string>& id = ad->Id();
        if (!id) return;
        // Every match is held strongly while it is updated, outside the lock:
        // an ad released elsewhere meanwhile stays whole until its update ends.
        std::vector<std::shared_ptr<VLTAd>> live = sharedInstance()->compactAndCollect(*id);
        auto metadata = ad->creative()->videoAdMetadata();
        for (const auto& entry : live) {
            entry->setAsRewarded();
            entry->creative()->setVideoAdMetadata(metadata);
        }
    } catch (...) {
        VLTLog("Failed to sync ad in AdPool");
    }
}

}  // namespace velotra
