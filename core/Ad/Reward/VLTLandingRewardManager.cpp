#include <velotra/core/Ad/Reward/VLTLandingRewardManager.h>

#include <velotra/core/Ad/Reward/VLTRewardHandler.h>
#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/core/Models/VLTUserKey.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <limits>

namespace velotra {
namespace {

// Milliseconds of a minimum stay given in whole seconds: 64-bit, negative as 0,
// saturating instead of overflowing.
std::int64_t stayMillis(std::int64_t seconds) {
    if (seconds <= 0) return 0;
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
    if (seconds > kMaxSeconds) return std::numeric_limits<std::int64_t>::max();
    return seconds * 1000;
}

std::int64_t clampAmount(std::uint64_t amount) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(amount > kMax ? kMax : amount);
}

// The landed event's reward while it is still open to be earned.
std::shared_ptr<MivoReward> openReward(const std::shared_ptr<MivoEvent>& event) {
    if (!event || !event->reward()) return nullptr;
    const auto& reward = event->reward();
    if (reward->getReceivableAmount() == 0 || reward->isRewarded()) return nullptr;
    return reward;
}

}  // namespace

VLTLandingRewardManager::VLTLandingRewardManager(
    std::shared_ptr<MivoRequestEventRewardUseCase> requestEventRewardUseCase, VLTHostFacts hostFacts)
    : requestEventRewardUseCase_(std::move(requestEventRewardUseCase)), hostFacts_(std::move(hostFacts)) {}

void VLTLandingRewardManager::attach(const std::string& url, std::shared_ptr<VLTAd> ad, StartCallback onStart,
                                     CompleteCallback onComplete) {
    Campaign campaign;
    if (ad) campaign = std::move(ad);
    attach(url, std::move(campaign), std::move(onStart), std::move(onComplete));
}

void VLTLandingRewardManager::attach(const std::string& url, std::shared_ptr<VLTArticle> article,
                                     StartCallback onStart, CompleteCallback onComplete) {
    Campaign campaign;
    if (article) campaign = std::move(article);
    attach(url, std::move(campaign), std::move(onStart), std::move(onComplete));
}

void VLTLandingRewardManager::attach(const std::string& url, Campaign campaign, StartCallback onStart,
                                     CompleteCallback onComplete) {
    auto hub = KestradBrowser::sharedInstance();
    if (hub->isPresentingBrowser()) {
        // A second click while a browser is on its way shows nothing: it ends
        // at once as closed, and the landing on its way keeps its listener.
        if (onComplete) {
            platform::RunLoop::main().post(
                [onComplete = std::move(onComplete)] { onComplete(VLTRewardResultBrowserClosed); });
        }
        return;
    }
    // Start over: nothing of an earlier attach may report through this one.
    // An earlier attach still waiting for its landing can hear nothing from
    // now on: it ends as a browser closed before the stay, on the next turn
    // of the main queue (one outcome per click).
    unregister();
    onStart_ = nullptr;
    if (auto earlier = std::move(onComplete_)) {
        onComplete_ = nullptr;
        platform::RunLoop::main().post([earlier = std::move(earlier)] { earlier(VLTRewardResultBrowserClosed); });
    }

    campaign_ = std::move(campaign);
    // Whose reward the landing earns is settled at the click: the user signed
    // in now. A switch during the stay does not make it the next user's.
    earner_ = VLTUserKey::of(hostFacts_.userProfile());
    auto self = weak_from_this().lock();  // null when not made with make_shared: the hub cannot hold it
    if (!openReward(getLandingEventFromCampaign(campaign_)) || !self) {
        hub->setLandingInfo(createLandingInfo(url, campaign_));
        return;
    }

    // A landing that earns nothing still shows its page, but promises no reward.
    auto plainLanding = [&] {
        auto creative = getCreativeFromCampaign(campaign_);
        hub->setLandingInfo(std::make_shared<MivoLandingInfo>(creative ? creative->title() : std::nullopt, url, 0, 0));
    };
    std::shared_ptr<VLTAd> ad;
    if (auto clicked = std::get_if<std::shared_ptr<VLTAd>>(&campaign_)) ad = *clicked;
    // An ad loaded for another user is not the signed-in user's to earn, as
    // it is not theirs to claim: with host facts to tell, the click is
    // refused (4, no onStart) on the next main-queue turn.
    if (ad && hostFacts_.knowsUserProfile() && ad->user() && *ad->user() != earner_) {
        VLTLog(ad->identifier() + ": no landing reward is earned on an ad loaded for another user");
        plainLanding();
        if (onComplete) {
            platform::RunLoop::main().post(
                [onComplete = std::move(onComplete)] { onComplete(VLTRewardResultNetworkError); });
        }
        return;
    }
    // One earning per user and campaign: while the same user's earning of
    // it is under way (a stay's status check, a conversion check), or once it
    // was granted, another click earns nothing and this attach never reports;
    // the earning under way reports once. The stay takes its ticket when it
    // is over (requestReward): a landing the hub dropped holds none.
    if (ad && !VLTRewardHandler::mayEarn(*ad, earner_)) {
        plainLanding();
        return;
    }
    hub->setLandingInfo(createLandingInfo(url, campaign_));
    onStart_ = std::move(onStart);
    onComplete_ = std::move(onComplete);
    hub->addBrowserEventDelegate(std::move(self));
}

std::shared_ptr<VLTCreative> VLTLandingRewardManager::getCreativeFromCampaign(const Campaign& campaign) {
    if (auto ad = std::get_if<std::shared_ptr<VLTAd>>(&campaign); ad && *ad) return (*ad)->creative();
    if (auto article = std::get_if<std::shared_ptr<VLTArticle>>(&campaign); article && *article)
        return (*article)->creative();
    return nullptr;
}

std::shared_ptr<MivoEvent> VLTLandingRewardManager::getLandingEventFromCampaign(const Campaign& campaign) {
    if (auto ad = std::get_if<std::shared_ptr<VLTAd>>(&campaign); ad && *ad)
        return (*ad)->getEvent(MivoEventTypeLanded);
    if (auto article = std::get_if<std::shared_ptr<VLTArticle>>(&campaign); article && *article)
        return (*article)->getEvent(MivoEventTypeLanded);
    return nullptr;
}

std::shared_ptr<MivoLandingInfo> VLTLandingRewardManager::createLandingInfo(const std::string& url,
                                                                            const Campaign& campaign) {
    auto creative = getCreativeFromCampaign(campaign);
    auto event = getLandingEventFromCampaign(campaign);
    std::int64_t durationInMillis = 0;
    std::int64_t reward = 0;
    if (event) {
        const Json* extra = &event->reward()->extra();
        if (!json::has(*extra, kExtraMinimumStayDuration)) extra = &event->extra();
        durationInMillis = stayMillis(json::readInt64(*extra, kExtraMinimumStayDuration));
        if (!event->reward()->isRewarded()) reward = clampAmount(event->reward()->getReceivableAmount());
    }
    return std::make_shared<MivoLandingInfo>(creative ? creative->title() : std::nullopt, url, durationInMillis,
                                             reward);
}

void VLTLandingRewardManager::requestReward() {
    auto event = getLandingEventFromCampaign(campaign_);
    if (event && event->reward()->getReceivableAmount() != 0 && event->reward()->isRewarded()) {
        sendRewardResult(VLTRewardResultAlreadyParticipated);
        return;
    }
    if (!event || !requestEventRewardUseCase_) {
        sendRewardResult(VLTRewardResultUnknownError);
        return;
    }
    // The reply belongs to the attach that sent it: its callbacks go with the
    // request, so a later attach neither hears it nor stops it from being heard.
    // A manager released meanwhile hears nothing.
    std::shared_ptr<VLTAd> ad;
    if (auto clicked = std::get_if<std::shared_ptr<VLTAd>>(&campaign_)) ad = *clicked;
    // The stay's earning, held until it reports: another click of the same
    // user on the campaign meanwhile earns nothing. A stay whose earning
    // another click's stay is checking already ends as that one will: 1.
    VLTRewardHandler::EarningTicket earning;
    if (ad) {
        earning = VLTRewardHandler::beginEarning(*ad, earner_);
        if (!earning) {
            sendRewardResult(VLTRewardResultAlreadyParticipated);
            return;
        }
    }
    struct Pending {
        StartCallback onStart;
        CompleteCallback onComplete;
        VLTRewardHandler::EarningTicket earning;
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(onStart_), std::move(onComplete_), std::move(earning)});
    onStart_ = nullptr;
    onComplete_ = nullptr;
    std::weak_ptr<VLTLandingRewardManager> weakSelf = weak_from_this();
    auto report = [weakSelf, pending](VLTRewardResult result) {
        pending->earning.reset();
        if (!weakSelf.lock()) return;
        auto onComplete = std::move(pending->onComplete);
        pending->onComplete = nullptr;
        pending->onStart = nullptr;
        if (onComplete) onComplete(result);
    };
    auto reward = event->reward();
    const VLTUserKey user = earner_;
    requestEventRewardUseCase_->execute(
        event,
        [weakSelf, pending] {
            if (weakSelf.lock() && pending->onStart) pending->onStart();
        },
        [report, reward, ad, facts = hostFacts_, user] {
            if (!reward->isRewarded()) {
                report(VLTRewardResultUnknownError);
                return;
            }
            // The campaign is the user's now, on every copy of it.
            if (ad) {
                ad->markParticipated();
                VLTAdPool::setParticipated(ad);
            }
            if (VLTUserKey::of(facts.userProfile()) != user) {
                VLTLog("A landing reward was received for a user who is no longer signed in");
                report(VLTRewardResultUnknownError);
                return;
            }
            report(VLTRewardResultSuccess);
        },
        [report](const platform::Error&) { report(VLTRewardResultUnknownError); });
}

void VLTLandingRewardManager::sendRewardResult(VLTRewardResult result) {
    auto onComplete = std::move(onComplete_);
    onComplete_ = nullptr;
    onStart_ = nullptr;
    if (onComplete) onComplete(result);
}

bool VLTLandingRewardManager::isListening() const {
    return KestradBrowser::sharedInstance()->hasBrowserEventDelegate(this);
}

void VLTLandingRewardManager::unregister() {
    KestradBrowser::sharedInstance()->removeBrowserEventDelegate(this);
}

void VLTLandingRewardManager::didBrowserClosed() {
    unregister();
    sendRewardResult(VLTRewardResultBrowserClosed);
}

void VLTLandingRewardManager::didPageLoadError() {
    unregister();
    sendRewardResult(VLTRewardResultNetworkError);
}

void VLTLandingRewardManager::didDeepLinkOpened() {
    unregister();
    requestReward();
}

void VLTLandingRewardManager::didLanding() {
    unregister();
    requestReward();
}

}  // namespace velotra
