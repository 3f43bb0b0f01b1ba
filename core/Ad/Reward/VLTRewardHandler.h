#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Ad/Reward/VLTRewardRequestProtocol.h>
#include <velotra/core/Ad/Reward/VLTRewardResult.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Models/VLTUserKey.h>

#include <functional>
#include <memory>
#include <optional>

namespace velotra {

/// Gets the reward an ad pays once the user has done what it pays for: a
/// native image ad's landing reward from "rewards", a video or VAST ad's
/// reward through the postback URL of its video metadata. After a granted
/// reward the ad and every pooled copy of it (VLTAdPool) are marked rewarded.
/// Used on the main thread.
class VELOTRA_EXPORT VLTRewardHandler {
public:
    /// Makes the request object of each claim: a new one on every call.
    using RequestFactory = std::function<std::shared_ptr<VLTRewardRequestProtocol>()>;

    /// Each claim goes through a new request object from `requestFactory` (in
    /// the kit, the provider's `rewardRequest`; tests hand in a fake). Without
    /// one, a claim completes with the network error and sends nothing. A
    /// landing claim reads the current profile from `hostFacts` when it starts.
    VLTRewardHandler(RequestFactory requestFactory, VLTHostFacts hostFacts)
        : requestFactory_(std::move(requestFactory)), hostFacts_(std::move(hostFacts)) {}
    VLTRewardHandler() = delete;

    /// `requestRewardForAd:onStart:onComplete:` - decides from the ad alone:
    /// 1. already rewarded: onComplete(1) at once, no request;
    /// 2. native image creative: landing reward > 0: onStart, then the landing
    ///    claim with the creative's encoded click URL and the current
    ///    profile's user id; else action reward > 0: no callback at all (the
    ///    reward comes another way); else onComplete(8);
    /// 3. video or VAST creative: action reward <= 0: onComplete(8); metadata
    ///    with a postback URL: onStart, then the postback claim with the
    ///    metadata's postback parameters; else onComplete(9);
    /// 4. any other creative type: no callback at all.
    /// A claim belongs to the signed-in user: it is sent only while a profile
    /// is set and its login gave a token, and only for an ad loaded for that
    /// user (or by no loader); otherwise nothing is sent, there is no onStart
    /// and onComplete(4) (a claim that could not be made), the ad unmarked.
    /// A claim's success marks the ad participated (VLTAd::markParticipated),
    /// spreads it through the pool to the claimant's copies and calls
    /// onComplete(0); its failure calls onComplete with the claim's code. A
    /// grant that arrives after another user signed in, or after sign-out,
    /// still marks the claimant's ad and copies but calls onComplete(4): the
    /// reply is never handed over as the current user's.
    /// One claim per user and ad in flight, across handlers (an ad is its id,
    /// which its pooled copies share): a request of the same user made while
    /// the ad's claim is under way sends nothing, waits for that claim and
    /// completes with 1 once it was granted (marking its own ad too), or with
    /// the claim's code; another user's request is a claim of its own.
    /// A null ad completes with 9. Both callbacks are checked before each call.
    void requestReward(const std::shared_ptr<VLTAd>& ad, std::function<void()> onStart,
                       std::function<void(VLTRewardResult)> onComplete) const;

    /// The user a reward earned through `ad` belongs to: the user the ad was
    /// loaded for; for an ad that no loader made, the user signed in now.
    /// Taken when the user acts (a click), so that a grant that arrives later
    /// is known to be that user's whoever is signed in by then.
    VLTUserKey earnerOf(const VLTAd& ad) const;
    /// A reward of `ad` earned by `earner` was granted on a road of its own
    /// (an action ad's conversion, confirmed by the service): marks the ad
    /// participated and spreads it through the pool to the copies of the
    /// user the ad was loaded for, whoever is signed in now, as a claim's
    /// grant does. Answers whether the grant may be reported now: only while
    /// `earner` is the signed-in user (also after a switch away and back);
    /// after a switch to another user, or sign-out, it logs and answers
    /// false, so the grant is never handed over as the current user's.
    bool grantEarned(const std::shared_ptr<VLTAd>& ad, const VLTUserKey& earner) const;

    /// Holds one earning under way while it is held (see beginEarning).
    using EarningTicket = std::shared_ptr<const void>;
    /// One earning per user and campaign: a road on which the kit waits for
    /// what the user does and then asks the service whether it earned the
    /// reward (an action ad's conversion check, a landing stay and its status
    /// check) starts only with a ticket from here, and holds it until its
    /// outcome is known. Null, so that nothing starts, when `earner`'s earning
    /// of the campaign (the ad's id, which its pooled copies share; else the
    /// ad object) is under way already on either road (a second tap), or the
    /// ad was already granted. Process-wide; main thread.
    static EarningTicket beginEarning(const VLTAd& ad, const VLTUserKey& earner);
    /// Whether beginEarning would start `earner`'s earning of `ad` now (asked
    /// at a click whose road takes its ticket later, as a landing stay does
    /// when the stay is over).
    static bool mayEarn(const VLTAd& ad, const VLTUserKey& earner);

private:
    using Send = std::function<void(VLTRewardRequestProtocol& request, VLTRewardRequestProtocol::SuccessCallback,
                                    VLTRewardRequestProtocol::FailureCallback)>;

    std::shared_ptr<VLTRewardRequestProtocol> makeRequest() const;
    /// The user a claim of `ad` is made for: the signed-in user with a token,
    /// when the ad is that user's; nil (with a log line) when none may claim it.
    std::optional<VLTUserKey> claimantFor(const VLTAd& ad) const;
    /// Starts the claimant's claim of the ad through `send`, or joins the one under way.
    void claimOnce(const std::shared_ptr<VLTAd>& ad, const VLTUserKey& claimant,
                   std::function<void(VLTRewardResult)> complete, const Send& send) const;

    RequestFactory requestFactory_;
    VLTHostFacts hostFacts_;
};

}  // namespace velotra
