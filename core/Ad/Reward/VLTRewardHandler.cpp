#include <velotra/core/Ad/Reward/VLTRewardHandler.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Utils/VLTLog.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velotra {

namespace {

// How a claim ended, for everyone who waits on it: whether the reward was
// granted, and the code its requester hears.
struct ClaimOutcome {
    bool granted = false;
    VLTRewardResult code = VLTRewardResultNetworkError;
};

// One claim under way: the requests that joined it.
struct RewardClaimInFlight {
    std::vector<std::function<void(ClaimOutcome)>> joined;
};

// The claims under way, by user and ad: the claiming user, then the ad's id
// (copies of one campaign share it), else the ad object itself. An entry
// lives as long as its claim's callbacks: a request dropped without an
// answer frees its ad for the next claim.
class RewardClaimsInFlight {
public:
    static RewardClaimsInFlight& shared() {
        static RewardClaimsInFlight claims;
        return claims;
    }

    // The claim to start for `key`, or null after `waiter` joined the one
    // under way.
    std::shared_ptr<RewardClaimInFlight> startOrJoin(const std::string& key, std::function<void(ClaimOutcome)> waiter) {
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
    std::vector<std::function<void(ClaimOutcome)>> finish(const std::string& key,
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

std::string claimKeyOf(const VLTUserKey& claimant, const VLTAd& ad) {
    const std::string user = claimant.text() + "\n";
    if (ad.Id()) return user + "id:" + *ad.Id();
    return user + "ad:" + std::to_string(reinterpret_cast<std::uintptr_t>(&ad));
}

// The earnings under way (conversion checks and landing stays), by the same
// key as claims: an entry lives as long as its ticket.
std::map<std::string, std::weak_ptr<const void>>& earningsInFlight() {
    static std::map<std::string, std::weak_ptr<const void>> earnings;
    return earnings;
}

}  // namespace

bool VLTRewardHandler::mayEarn(const VLTAd& ad, const VLTUserKey& earner) {
    if (ad.isRewarded()) return false;
    auto& earnings = earningsInFlight();
    auto it = earnings.find(claimKeyOf(earner, ad));
    return it == earnings.end() || it->second.expired();
}

VLTRewardHandler::EarningTicket VLTRewardHandler::beginEarning(const VLTAd& ad, const VLTUserKey& earner) {
    if (ad.isRewarded()) {
        VLTLog(ad.identifier() + ": its reward was granted already; nothing more is earned");
        return nullptr;
    }
    auto& earnings = earningsInFlight();
    // Drop the entries whose earnings ended, so the map stays as small as the
    // earnings under way.
    std::erase_if(earnings, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = earnings[claimKeyOf(earner, ad)];
    if (!slot.expired()) {
        VLTLog(ad.identifier() + ": its reward is being earned already");
        return nullptr;
    }
    auto ticket = std::make_shared<int>(0);
    slot = ticket;
    return ticket;
}

std::shared_ptr<VLTRewardRequestProtocol> VLTRewardHandler::makeRequest() const {
    return requestFactory_ ? requestFactory_() : nullptr;
}

std::optional<VLTUserKey> VLTRewardHandler::claimantFor(const VLTAd& ad) const {
    auto profile = hostFacts_.userProfile();
    if (!profile) {
        VLTLog(ad.identifier() + ": no reward is claimed while no user is signed in");
        return std::nullopt;
    }
    auto token = VLTCurrentAuthToken();
    if (!token || token->empty()) {
        VLTLog(ad.identifier() + ": no reward is claimed before the user's login gave a token");
        return std::nullopt;
    }
    VLTUserKey user = VLTUserKey::of(profile);
    if (ad.user() && *ad.user() != user) {
        VLTLog(ad.identifier() + ": no reward is claimed for an ad loaded for another user");
        return std::nullopt;
    }
    return user;
}

void VLTRewardHandler::claimOnce(const std::shared_ptr<VLTAd>& ad, const VLTUserKey& claimant,
                                 std::function<void(VLTRewardResult)> complete, const Send& send) const {
    const std::string key = claimKeyOf(claimant, *ad);
    // A request that joins a claim under way answers with its outcome: 1 once
    // it has been granted (its own ad marked too), else the claim's code.
    auto claim = RewardClaimsInFlight::shared().startOrJoin(key, [ad, complete](ClaimOutcome outcome) {
        if (outcome.granted) ad->markParticipated();
        complete(outcome.granted && outcome.code == VLTRewardResultSuccess ? VLTRewardResultAlreadyParticipated
                                                                           : outcome.code);
    });
    if (!claim) return;
    // The claim ends before anyone hears of it, so a request made from a
    // callback starts afresh.
    auto finish = [key, claim, complete](ClaimOutcome outcome) {
        auto joined = RewardClaimsInFlight::shared().finish(key, claim);
        complete(outcome.code);
        for (const auto& waiter : joined) waiter(outcome);
    };
    auto request = makeRequest();
    if (!request) {
        finish(ClaimOutcome{});
        return;
    }
    // A granted claim marks the ad and every pooled copy of the claimant's,
    // then reports 0 - or, when another user signed in (or nobody is)
    // meanwhile, the failure of a claim that could not be made: the grant is
    // the claimant's, never the current user's.
    VLTHostFacts facts = hostFacts_;
    send(
        *request,
        [ad, finish, facts, claimant] {
            ad->markParticipated();
            VLTAdPool::setParticipated(ad);
            ClaimOutcome outcome{true, VLTRewardResultSuccess};
            if (VLTUserKey::of(facts.userProfile()) != claimant) {
                VLTLog(ad->identifier() + ": the reward was granted to a user who is no longer signed in");
                outcome.code = VLTRewardResultNetworkError;
            }
            finish(outcome);
        },
        [finish](VLTRewardResult code) { finish(ClaimOutcome{false, code}); });
}

VLTUserKey VLTRewardHandler::earnerOf(const VLTAd& ad) const {
    return ad.user() ? *ad.user() : VLTUserKey::of(hostFacts_.userProfile());
}

bool VLTRewardHandler::grantEarned(const std::shared_ptr<VLTAd>& ad, const VLTUserKey& earner) const {
    if (!ad) return false;
    ad->markParticipated();
    VLTAdPool::setParticipated(ad);
    if (VLTUserKey::of(hostFacts_.userProfile()) == earner) return true;
    VLTLog(ad->identifier() + ": a reward was granted to a user who is no longer signed in");
    return false;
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
                auto claimant = claimantFor(*ad);
                if (!claimant) {
                    complete(VLTRewardResultNetworkError);
                    return;
                }
                if (onStart) onStart();
                std::optional<std::string> userId = claimant->userId();
                claimOnce(ad, *claimant, complete,
                          [&](VLTRewardRequestProtocol& request, auto onSuccess, auto onFailure) {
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
            auto claimant = claimantFor(*ad);
            if (!claimant) {
                complete(VLTRewardResultNetworkError);
                return;
            }
            if (onStart) onStart();
            claimOnce(ad, *claimant, complete, [&](VLTRewardRequestProtocol& request, auto onSuccess, auto onFailure) {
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
