#include <velotra/core/Ad/VLTAdPool.h>

#include <velotra/core/Utils/VLTLog.h>

#include <algorithm>

namespace velotra {

std::shared_ptr<VLTAdPool> VLTAdPool::sharedInstance() {
    // Lives for the process: a pooled ad released during exit still reaches it.
    static const std::shared_ptr<VLTAdPool>& instance =
        *new std::shared_ptr<VLTAdPool>(std::shared_ptr<VLTAdPool>(new VLTAdPool()));
    return instance;
}

VLTAdPool::VLTAdPool() {
    VLTAd::poolReleaseNotice_.store(&VLTAdPool::released);
}

VLTAdPool::WeakList VLTAdPool::pool() const {
    std::vector<const Entry*> all;
    std::lock_guard lock(mutex_);
    all.reserve(entries_);
    for (const auto& [id, bucket] : byId_)
        for (const auto& e : bucket.entries) all.push_back(&e);
    for (const auto& e : withoutId_.entries) all.push_back(&e);
    std::sort(all.begin(), all.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    WeakList out;
    out.reserve(all.size());
    for (const Entry* e : all) out.push_back(e->ad);
    return out;
}

void VLTAdPool::setPool(WeakList pool) {
    // Released here, outside the lock: the old index and the ads read below.
    Index oldById;
    Bucket oldWithoutId;
    std::vector<std::shared_ptr<VLTAd>> held;
    held.reserve(pool.size());
    for (const auto& e : pool) held.push_back(e.lock());
    std::lock_guard lock(mutex_);
    oldById.swap(byId_);
    emptyBuckets_ = 0;
    std::swap(oldWithoutId, withoutId_);
    entries_ = 0;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (held[i]) {
            addLocked(held[i], held[i]->Id());
        } else {
            // Already released: listed where it was given, dropped at the next compaction.
            withoutId_.entries.push_back(Entry{nextOrder_++, pool[i]});
            ++withoutId_.released;
            ++entries_;
        }
    }
}

void VLTAdPool::addLocked(const std::shared_ptr<VLTAd>& ad, const std::optional<std::string>& id) {
    // No scan here, not even of the ad's own id (a campaign may be loaded many
    // times over): the ad says when it is released.
    Bucket* bucket = &withoutId_;
    if (id) {
        auto [it, created] = byId_.try_emplace(*id);
        bucket = &it->second;
        if (!created && bucket->entries.empty()) --emptyBuckets_;
    }
    bucket->entries.push_back(Entry{nextOrder_++, ad});
    ++entries_;
    ad->poolEntries_.fetch_add(1);
}

void VLTAdPool::compactLocked(Bucket& bucket) {
    const std::size_t before = bucket.entries.size();
    std::erase_if(bucket.entries, [](const Entry& e) { return e.ad.expired(); });
    entries_ -= before - bucket.entries.size();
    bucket.released = 0;
}

void VLTAdPool::keepEmptiedLocked() {
    // An emptied id keeps its place, so a campaign loaded again reuses it;
    // the empty ones go together once they are half of the index.
    ++emptyBuckets_;
    if (emptyBuckets_ < kMinimumEmptyBuckets || emptyBuckets_ * 2 < byId_.size()) return;
    std::erase_if(byId_, [](const auto& item) { return item.second.entries.empty(); });
    emptyBuckets_ = 0;
}

void VLTAdPool::released(const std::optional<std::string>& id, std::uint32_t entries) noexcept {
    try {
        const auto& pool = sharedInstance();
        std::lock_guard lock(pool->mutex_);
        Bucket* bucket = &pool->withoutId_;
        auto it = pool->byId_.end();
        if (id) {
            it = pool->byId_.find(*id);
            if (it == pool->byId_.end()) return;  // compacted already, or the pool was replaced
            bucket = &it->second;
        }
        // An entry compacted while its ad was still being released is counted
        // too; that only brings the next compaction forward.
        if (bucket->entries.empty()) return;
        bucket->released += entries;
        if (bucket->released * 2 < bucket->entries.size()) return;
        pool->compactLocked(*bucket);
        if (id && bucket->entries.empty()) pool->keepEmptiedLocked();
    } catch (...) {
        // Only the pool's first creation allocates here, and a pooled ad means it exists.
    }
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
    if (bucket.entries.empty()) return live;
    compactLocked(bucket);
    // Reserved first: no allocation (and no release of an ad) happens under the lock below.
    live.reserve(bucket.entries.size());
    for (const auto& e : bucket.entries)
        if (auto ad = e.ad.lock()) live.push_back(std::move(ad));
    if (bucket.entries.empty()) keepEmptiedLocked();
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
        // A reward belongs to the user who earned it: another user's copy of
        // the campaign is left as it is.
        auto metadata = ad->creative()->videoAdMetadata();
        const auto& user = ad->user();
        for (const auto& entry : live) {
            if (entry->user() != user) continue;
            entry->markParticipated();
            entry->creative()->setVideoAdMetadata(metadata);
        }
    } catch (...) {
        VLTLog("Failed to sync ad in AdPool");
    }
}

}  // namespace velotra
