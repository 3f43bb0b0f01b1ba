#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Ad/Reward/VLTRewardResult.h>
#include <velotra/core/Lib/Event/MivoRequestEventRewardUseCase.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserEventDelegate.h>
#include <velotra/core/Lib/KestradBrowser/MivoLandingInfo.h>
#include <velotra/core/Models/MivoEvent.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Models/VLTCreative.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Models/VLTUserKey.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace velotra {

/// Connects one click on an ad or article to the in-app browser hub: it hands
/// the hub the click's landing info and, while the item's "landed" event still
/// has a reward to give, listens to the browser's events and turns them into
/// an event reward request and one VLTRewardResult.
///
/// A manager listens only for its own landing: every attach first drops its
/// earlier registration, and the hub drops it when a later landing info is
/// set or its landing ends unshown. Every listening attach reports exactly
/// one result: a landing that can no longer report (the hub dropped the
/// manager, which then hears that the browser closed; or a later attach
/// replaced it, reported on the next main-queue turn) ends with 3, as a
/// browser closed before the stay, and the callbacks are let go. A reward
/// request still in flight when the manager is attached again reports to the
/// callbacks of the attach that sent it. An attach while the hub's browser is
/// being presented (a second click at once) changes nothing: it ends with 3
/// on the next main-queue turn. Make it with std::make_shared (it
/// registers itself with the hub); use it on the main thread.
class VELOTRA_EXPORT VLTLandingRewardManager : public KestradBrowserEventDelegate,
                                               public std::enable_shared_from_this<VLTLandingRewardManager> {
public:
    /// The clicked item: an ad, an article, or nothing.
    using Campaign = std::variant<std::monostate, std::shared_ptr<VLTAd>, std::shared_ptr<VLTArticle>>;
    using StartCallback = std::function<void()>;
    using CompleteCallback = std::function<void(VLTRewardResult result)>;

    /// `initWithRequestEventRewardUseCase:` (the event provider's shared one).
    /// `hostFacts` tells who is signed in, so that a reward's reply that
    /// arrives after a switch of user is not reported as the current user's;
    /// without them every reply is reported.
    explicit VLTLandingRewardManager(std::shared_ptr<MivoRequestEventRewardUseCase> requestEventRewardUseCase,
                                     VLTHostFacts hostFacts = {});
    VLTLandingRewardManager() = delete;

    /// `attachWithURL:ad:onStart:onComplete:` - the campaign form with the ad.
    void attach(const std::string& url, std::shared_ptr<VLTAd> ad, StartCallback onStart,
                CompleteCallback onComplete);
    /// `attachWithURL:article:onStart:onComplete:` - the campaign form with the article.
    void attach(const std::string& url, std::shared_ptr<VLTArticle> article, StartCallback onStart,
                CompleteCallback onComplete);
    /// `attachWithURL:campaign:onStart:onComplete:` - drops the earlier
    /// registration and callbacks, keeps the item, sets its landing info on the
    /// shared hub (always), and listens only when the item's landed event has a
    /// reward whose receivable amount is not 0 and that is not marked rewarded;
    /// otherwise the callbacks are dropped and this attach never reports.
    /// One earning per user and campaign (VLTRewardHandler::mayEarn): while
    /// the same user's earning of the campaign is under way (a stay's status
    /// check, a conversion check), the attach listens to nothing and never
    /// reports, and the page promises no reward. With host facts, an ad
    /// loaded for another user than the one signed in is refused: its page
    /// opens without a reward and onComplete hears 4 on the next main-queue
    /// turn, no onStart (as a claim that could not be made). Without host
    /// facts there is no signed-in user to tell, and such an attach listens.
    void attach(const std::string& url, Campaign campaign, StartCallback onStart, CompleteCallback onComplete);

    /// `createLandingInfoWithURL:campaign:` - title: the creative's title; url;
    /// durationInMillis: the landed event reward's "minimum_stay_duration"
    /// (whole seconds; the event's own "extra" when the reward's has none)
    /// times 1000 in 64-bit arithmetic, negative values as 0, 0 without a
    /// landed event; reward: the receivable amount while not marked rewarded, else 0.
    static std::shared_ptr<MivoLandingInfo> createLandingInfo(const std::string& url, const Campaign& campaign);
    /// `getCreativeFromCampaign:` - null for no item.
    static std::shared_ptr<VLTCreative> getCreativeFromCampaign(const Campaign& campaign);
    /// `getLandingEventFromCampaign:` - the "landed" event, or null.
    static std::shared_ptr<MivoEvent> getLandingEventFromCampaign(const Campaign& campaign);

    /// `requestReward` - reports 1 when the landed event's open reward was
    /// meanwhile marked rewarded, or when the earner's earning of the ad's
    /// campaign is under way through another click (one earning per user and
    /// campaign: the stay holds VLTRewardHandler::beginEarning's ticket until
    /// it reports); else runs the event reward use case: onStart
    /// when the tracking succeeded, then 0 when the status check shows the
    /// reward received, 9 for any other status or a failure. The request takes
    /// the attach's callbacks with it. A received reward marks the ad
    /// participated and, through the pool, every copy of it loaded for the
    /// same user (VLTAdPool::setParticipated), so no copy offers or claims it
    /// again. The reward is the earner's, settled at the attach (the click):
    /// the user signed in then (none without host facts). When the
    /// earner is not the one signed in as the check answers (a switch or a
    /// sign-out during the stay or while the check ran), the copies are still
    /// marked (the reward is that user's) but the report is 9.
    void requestReward();
    /// `sendRewardResult:` - calls the kept onComplete, then drops both
    /// callbacks (one result per attach).
    void sendRewardResult(VLTRewardResult result);

    const Campaign& campaign() const { return campaign_; }
    const std::shared_ptr<MivoRequestEventRewardUseCase>& requestEventRewardUseCase() const {
        return requestEventRewardUseCase_;
    }
    /// Whether the manager is registered with the hub now.
    bool isListening() const;

    // KestradBrowserEventDelegate
    void didBrowserOpened() override {}
    void didPageLoaded() override {}
    void didUrlLoading(const std::string&) override {}
    /// Unregisters, then reports 3.
    void didBrowserClosed() override;
    /// Unregisters, then reports 4.
    void didPageLoadError() override;
    /// Unregisters, then requests the reward.
    void didDeepLinkOpened() override;
    /// Unregisters, then requests the reward.
    void didLanding() override;

private:
    void unregister();

    Campaign campaign_;
    StartCallback onStart_;
    CompleteCallback onComplete_;
    std::shared_ptr<MivoRequestEventRewardUseCase> requestEventRewardUseCase_;
    VLTHostFacts hostFacts_;
    VLTUserKey earner_;  // whose reward the current attach's landing earns
};

}  // namespace velotra
