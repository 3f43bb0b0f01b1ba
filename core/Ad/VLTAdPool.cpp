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

VLTAdPool::WeakList VLTAdPool::pool() const {
    std::lock_guard lock(mutex_);
    return pool_;
}

void VLTAdPool::setPool(WeakList pool) {
    WeakList old;
    {
        std::lock_guard lock(mutex_);
        old.swap(pool_);
        pool_ = std::move(pool);
    }
}

void VLTAdPool::add(const std::shared_ptr<VLTAd>& ad) {
    std::lock_guard lock(mutex_);
    pool_.push_back(ad);
    pool_.erase(std::remove_if(pool_.begin(), pool_.end(), [](const auto& e) { return e.expired(); }), pool_.end());
}

std::vector<std::shared_ptr<VLTAd>> VLTAdPool::compactAndCollect() {
    std::vector<std::shared_ptr<VLTAd>> live;
    std::lock_guard lock(mutex_);
    live.reserve(pool_.size());
    WeakList kept;
    kept.reserve(pool_.size());
    for (auto& entry : pool_) {
        if (auto ad = entry.lock()) {
            live.push_back(std::move(ad));
            kept.push_back(std::move(entry));
        }
    }
    pool_.swap(kept);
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
        // Every match is held strongly while it is updated, outside the lock:
        // an ad released elsewhere meanwhile stays whole until its update ends.
        std::vector<std::shared_ptr<VLTAd>> live = sharedInstance()->compactAndCollect();
        if (!id) return;
        auto metadata = ad->creative()->videoAdMetadata();
        for (const auto& entry : live) {
            if (entry->Id() != id) continue;
            entry->setAsRewarded();
            entry->creative()->setVideoAdMetadata(metadata);
        }
    } catch (...) {
        VLTLog("Failed to sync ad in AdPool");
    }
}

}  // namespace velotra
