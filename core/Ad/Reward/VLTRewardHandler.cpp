#include <velotra/core/Ad/Reward/VLTRewardHandler.h>

#include <velotra/core/Ad/VLTAdPool.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velotra {

namespace {

// One claim under way: the results of the requests that joined it.
struct RewardClaimInFlight {
    std::vector<std::function<void(VLTRewardResult)>> joined;
};

// The claims under way, by ad: an ad's id (copies of one campaign share it),
// else the ad object itself. An entry lives as long as its claim's callbacks:
// a request dropped without an answer frees its ad for the next claim.
class RewardClaimsInFlight {
public:
    static RewardClaimsInFlight& shared() {
        static RewardClaimsInFlight claims;
        return claims;
    }

    // The claim to start for `key`, or null after `waiter` joined the one
    // under way.
    std::shared_ptr<RewardClaimInFlight> startOrJoin(const std::string& key,
                                                     std::function<void(VLTRewardResult)> waiter) {
        std::lock_guard lock(mutex_);
        auto& slot = claims_[key];
        if (auto running = slot.lock()) {
            running->joined.push_back(std::move(waiter));
            return nullptr;
        }
        auto claim = std::make_shared<RewardClaimInFlight>();
        slot = claim;
        return claim;
    }

    // Ends `claim`; answers the requests that joined it.
    std::vector<std::function<void(VLTRewardResult)>> finish(const std::string& key,
                                                             const std::shared_ptr<RewardClaimInFlight>& claim) {
        std::lock_guard lock(mutex_);
        auto it = claims_.find(key);
        if (it != claims_.end() && it->second.lock() == claim) claims_.erase(it);
        return std::exchange(claim->joined, {});
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<RewardClaimInFlight>> claims_;
};

std::string claimKeyOf(const VLTAd& ad) {
    if (ad.Id()) return "id:" + *ad.Id();
    return "ad:" + std::to_string(reinterpret_cast<std::uintptr_t>(&ad));
}

}  // namespace

std::shared_ptr<VLTRewardRequestProtocol> VLTRewardHandler::makeRequest() const {
    return requestFactory_ ? requestFactory_() : nullptr;
}

void VLTRewardHandler::claimOnce(const std::shared_ptr<VLTAd>& ad, std::function<void(VLTRewardResult)> complete,
                                 const Send& send) const {
    const std::string key = claimKeyOf(*ad);
    // A request that joins a claim under way answers with its outcome: 1 once
    // it has been granted, its code when it failed.
    auto claim = RewardClaimsInFlight::shared().startOrJoin(key, [ad, complete](VLTRewardResult result) {
        if (result == VLTRewardResultSuccess) {
            ad->setAsRewarded();
            complete(VLTRewardResultAlreadyParticipated);
        } else {
            complete(result);
        }
    });
    if (!claim) return;
    // The claim ends before anyone hears of it, so a request made from a
    // callback starts afresh.
    auto finish = [key, claim, complete](VLTRewardResult result) {
        auto joined = RewardClaimsInFlight::shared().finish(key, claim);
        complete(result);
        for (const auto& waiter : joined) waiter(result);
    };
    auto request = makeRequest();
    if (!request) {
        finish(VLTRewardResultNetworkError);
        return;
    }
    // A granted claim marks the ad and every pooled copy, then reports 0.
    send(
        *request,
        [ad, finish] {
            ad->setAsRewarded();
            VLTAdPool::setParticipated(ad);
            finish(VLTRewardResultSuccess);
        },
        finish);
}

void VLTRewardHandler::requestReward(const std::shared_ptr<VLTAd>& ad, std::function<void()> onStart,
                                     std::function<void(VLTRewardResult)> onComplete) const {
    auto complete = [onComplete](VLTRewardResult result) {
        if (onComplete) onComplete(result);
    };
    if (!ad) {
        complete(VLTRewardResultUnknownError);
        return;
    }
    if (ad->isRewarded()) {
        complete(VLTRewardResultAlreadyParticipated);
        return;
    }

    const auto& creative = ad->creative();
    switch (creative->type()) {
        case VLTCreativeTypeNative: {
            if (ad->landingReward() > 0) {
                if (onStart) onStart();
                auto profile = hostFacts_.userProfile();
                std::optional<std::string> userId = profile ? profile->userId() : std::nullopt;
                claimOnce(ad, complete, [&](VLTRewardRequestProtocol& request, auto onSuccess, auto onFailure) {
                    request.requestReward(ad->landingReward(), creative->encodedClickUrl(), userId,
                                          std::move(onSuccess), std::move(onFailure));
                });
            } else if (ad->actionReward() > 0) {
                // Paid for an action elsewhere: nothing to claim here.
            } else {
                complete(VLTRewardResultNoReward);
            }
            return;
        }
        case VLTCreativeTypeVideo:
        case VLTCreativeTypeVast: {
            if (!(ad->actionReward() > 0)) {
                complete(VLTRewardResultNoReward);
                return;
            }
            auto metadata = creative->videoAdMetadata();
            if (!metadata || !metadata->postbackUrl()) {
                complete(VLTRewardResultUnknownError);
                return;
            }
            if (onStart) onStart();
            claimOnce(ad, complete, [&](VLTRewardRequestProtocol& request, auto onSuccess, auto onFailure) {
                request.requestRewardForPostbackUrl(*metadata->postbackUrl(), metadata->postbackParams(),
                                                    std::move(onSuccess), std::move(onFailure));
            });
            return;
        }
        default:
            return;
    }
}

}  // namespace velotra
