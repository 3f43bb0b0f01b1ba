/*
 * Drives one native ad view for one ad. mediaViewPrepared and shouldAutoPlayVideo pick what to
 * render, and impressed, clicked and the video and button handlers turn view events into
 * interactor calls. Results come back to the view through callbacks that capture the presenter.
 * Any success also posts the participation notice, which every presenter made by create()
 * observes, so other views of the same ad can mark it. The file-scope postingView and each
 * presenter's posting_ flag together stop a posted notice from being reported twice. create() must
 * be used, because shared_from_this needs shared ownership and the observer is registered there.
 */
#include <velotra/native/Ad/VLTNativeAdPresenter.h>

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Utils/VLTReachability.h>
#include <velotra/core/Velotra.h>
#include <velotra/native/Utils/VLTURLConverter.h>
#include <velotra/platform/Foundation/Log.h>

#include <utility>

namespace velotra {

namespace {

bool onWifi() {
    // A new reachability object is asked on each call; if none can be made, the answer is false.
    auto reachability = VLTReachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == VLTReachableViaWiFi;
}

// The creative's and the preference's autoplay numbers share their meaning
// for 2 (always) and 3 (on Wi-Fi only).
std::optional<bool> autoplayFor(std::int32_t value) {
    // Any value that is neither always nor Wi-Fi only gives nullopt, which callers turn into
    // false; for example, a preference of 1 gives nullopt and then false, so the video never
    // autoplays.
    if (value == VLTAutoPlayTypeAlways) return true;
    if (value == VLTAutoPlayTypeWifiOnly) return onWifi();
    return std::nullopt;
}

// The view whose presenter is posting the participation notice now (main
// thread only): it told its host already, so its other presenters (of an ad
// set again while a reward was on its way) do not tell it again.
const VLTNativeAdViewProtocol* postingView = nullptr;

// A click URL the launcher can open: an absolute URL (a web or a deep-link
// scheme). Missing text, text that is no URL and a relative reference are not.
std::optional<platform::URL> usableClickUrl(std::optional<platform::URL> url) {
    // A relative reference such as "/landing" may parse, but its scheme is empty, so it is
    // rejected like missing text.
    if (!url || url->scheme().empty()) return std::nullopt;
    return url;
}

}  // namespace

std::shared_ptr<VLTNativeAdPresenter> VLTNativeAdPresenter::create(
    std::shared_ptr<VLTAd> ad, const std::shared_ptr<VLTNativeAdViewProtocol>& view,
    std::shared_ptr<VLTNativeAdInteractorProtocol> interactor) {
    // A null view is allowed: view_ is then an empty weak pointer and every view report is
    // skipped.
    if (!ad || !interactor) return nullptr;
    std::shared_ptr<VLTNativeAdPresenter> presenter(
        new VLTNativeAdPresenter(std::move(ad), view, std::move(interactor)));
    // The observer captures only a weak pointer, so the notification center's registration does
    // not keep the presenter alive; after the presenter goes, lock() fails and the notice is
    // ignored.
    std::weak_ptr<VLTNativeAdPresenter> weak = presenter;
    presenter->participationObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kVLTAdParticipatedNotification, [weak](const platform::Notification& notification) {
            if (auto self = weak.lock()) self->adParticipated(notification);
        });
    return presenter;
}

VLTNativeAdPresenter::VLTNativeAdPresenter(std::shared_ptr<VLTAd> ad,
                                           const std::shared_ptr<VLTNativeAdViewProtocol>& view,
                                           std::shared_ptr<VLTNativeAdInteractorProtocol> interactor)
    : ad_(std::move(ad)), view_(view), interactor_(std::move(interactor)) {}

std::shared_ptr<platform::View> VLTNativeAdPresenter::trackableView() const {
    // This is null when the view is gone or is not a platform::View, and the conversion and
    // landing checks then receive null.
    return std::dynamic_pointer_cast<platform::View>(view_.lock());
}

void VLTNativeAdPresenter::mediaViewPrepared() {
    auto view = view_.lock();
    if (!view || !ad_) return;
    const auto& creative = ad_->creative();
    switch (creative->type()) {
    case VLTCreativeTypeNative:
        view->renderImageMedia(VLTURLConverter::stringToURL(creative->imageUrl()));
        break;
    case VLTCreativeTypeVideo:
        view->renderVideoMedia(VLTURLConverter::stringToURL(creative->streamingVideoUrl()), shouldAutoPlayVideo(),
                               VLTURLConverter::stringToURL(creative->overlayImageUrl()), ad_->playtime(),
                               ad_->isVideoMuted());
        break;
    case VLTCreativeTypeVast:
        view->renderVideoMediaAtVastTag(creative->vastTag(), shouldAutoPlayVideo(),
                                        VLTURLConverter::stringToURL(creative->overlayImageUrl()), ad_->playtime(),
                                        ad_->isVideoMuted());
        break;
    default:
        break;
    }
}

bool VLTNativeAdPresenter::shouldAutoPlayVideo() {
    // A pause by the user overrides both the host preference and the creative's value.
    if (!ad_ || ad_->isVideoStoppedByUserAction()) return false;
    const VLTAutoPlayType preference = Velotra::sharedInstance()->autoplayType();
    // Only the default preference defers to the creative. For example, a preference of 3 off Wi-Fi
    // returns false even when the creative says always.
    if (preference != VLTAutoPlayTypeDefault) return autoplayFor(preference).value_or(false);
    return autoplayFor(ad_->creative()->autoplay()).value_or(false);
}

void VLTNativeAdPresenter::impressed() {
    // The guard reads the ad's impressed flag, which this method never sets itself.
    if (!ad_ || ad_->isImpressed()) return;
    interactor_->recordImpression(ad_);
    if (auto view = view_.lock()) view->handleImpression(ad_);
}

void VLTNativeAdPresenter::clicked() {
    if (!ad_) return;
    // The click is recorded and reported before any routing, so a click with no usable URL still
    // reaches the view, as in the "click 5" journal.
    interactor_->recordClick(ad_);
    if (auto view = view_.lock()) view->handleClick(ad_);
    const auto& creative = ad_->creative();
    // Video and VAST creatives only go fullscreen; they open no URL and start no check.
    if (creative->type() != VLTCreativeTypeNative) {
        switchToFullscreen();
        return;
    }
    const auto clickText = creative->encodedClickUrl();
    // Callbacks capturing self keep the presenter alive until the launcher reports, even after its
    // owner releases it.
    auto self = shared_from_this();
    const auto& storeText = ad_->skStoreProductUrl();
    if (storeText && !storeText->empty()) {
        // On the store road the click text is parsed as it stands; the landing road passes it
        // through VLTURLConverter::stringToURL instead.
        auto clickUrl = usableClickUrl(clickText ? platform::URL::parse(*clickText) : std::nullopt);
        if (!clickUrl) {
            VLTLog(ad_->identifier() + " has no valid click URL; nothing is opened.");
            return;
        }
        // The click-state GET is fired first and nothing waits for it, so a failing click-state
        // answer still lets the sheet open.
        interactor_->recordClickState(*clickUrl);
        // An unparseable store link is only logged, after the click-state GET has already gone
        // out.
        if (auto storeUrl = platform::URL::parse(*storeText))
            interactor_->openSkStoreProduct(*storeUrl);
        else
            VLTLog(ad_->identifier() + " has a store-product link that is no URL.");
    } else {
        auto clickUrl = usableClickUrl(VLTURLConverter::stringToURL(clickText));
        if (!clickUrl) {
            VLTLog(ad_->identifier() + " has no valid click URL; nothing is opened.");
            return;
        }
        interactor_->openUrl(
            *clickUrl, ad_,
            [self] {
                if (auto view = self->view()) view->handleRewardStart(self->ad_);
            },
            [self](VLTRewardResult result) {
                auto view = self->view();
                if (result == VLTRewardResultSuccess) {
                    if (view) view->handleRewardSuccess(self->ad_);
                    self->postParticipation();
                } else if (view) {
                    view->handleRewardFailure(self->ad_, result);
                }
            });
    }
    // Both roads reach this point unless the click URL was unusable. An action-type ad takes the
    // conversion check even if it is also a legacy reward.
    if (ad_->isActionType())
        watchConversion(trackableView());
    else if (ad_->isLegacyReward())
        watchLandingTransition(trackableView());
}

void VLTNativeAdPresenter::watchConversion(const std::shared_ptr<platform::View>& trackable) {
    auto self = shared_from_this();
    // The signal's value is ignored: any value counts as participation, and any error becomes
    // VLTRewardResultUnknownError.
    interactor_->requestConversionTracking(ad_, ad_->conversionCheckUrl(), trackable)
        .subscribe(
            [self](const int&) {
                // The ad is marked before the notice, and this presenter's own adParticipated
                // skips the notice because posting_ is set.
                self->ad_->markParticipated();
                if (auto view = self->view()) view->handleParticipation(self->ad_);
                self->postParticipation();
            },
            [self](const platform::Error&) {
                if (auto view = self->view()) view->handleRewardFailure(self->ad_, VLTRewardResultUnknownError);
            });
}

void VLTNativeAdPresenter::watchLandingTransition(const std::shared_ptr<platform::View>& trackable) {
    auto self = shared_from_this();
    auto fail = [self](VLTRewardResult code) {
        if (auto view = self->view()) view->handleRewardFailure(self->ad_, code);
    };
    interactor_->checkLandingTransition(trackable).subscribe(
        [self, fail](const int& result) {
            // Result 0 requests the reward and 2 or 3 pass through as the failure code; any other
            // value, such as 1 or 5, is reported as VLTRewardResultUnknownError.
            if (result == 0)
                self->requestReward();
            else if (result == 2 || result == 3)
                fail(result);
            else
                fail(VLTRewardResultUnknownError);
        },
        [fail](const platform::Error&) { fail(VLTRewardResultUnknownError); });
}

void VLTNativeAdPresenter::switchToFullscreen() {
    if (!ad_) return;
    const auto& creative = ad_->creative();
    // With metadata already present, the switch happens at once and nothing is fetched.
    if (creative->videoAdMetadata()) {
        if (auto view = view_.lock()) view->switchToFullscreen();
        return;
    }
    std::weak_ptr<VLTNativeAdPresenter> weak = weak_from_this();
    // Both the creative and the error are ignored, so a failed fetch still switches. Because the
    // capture is weak, a presenter that is already gone switches nothing.
    interactor_->fetchVideoAdMetadata(creative, [weak](std::shared_ptr<VLTCreative>, std::optional<VLTError>) {
        if (auto self = weak.lock())
            if (auto view = self->view()) view->switchToFullscreen();
    });
}

void VLTNativeAdPresenter::requestReward() {
    if (!ad_) return;
    // The request holds the presenter until it answers, as a landing does: a
    // reward earned before the view renders another ad (a card set again
    // while its fullscreen video played) still reaches the host, with its ad.
    auto self = shared_from_this();
    interactor_->requestReward(
        ad_,
        [self] {
            if (auto view = self->view()) view->handleRewardStart(self->ad_);
        },
        [self](VLTRewardResult result) {
            auto view = self->view();
            if (result == VLTRewardResultSuccess) {
                platform::log::write("Ad participated");
                if (view) view->handleRewardSuccess(self->ad_);
                self->postParticipation();
            } else if (result == VLTRewardResultAlreadyParticipated) {
                platform::log::write("Ad already participated");
                if (view) view->handleRewardFailure(self->ad_, result);
                self->postParticipation();
            } else if (view) {
                view->handleRewardFailure(self->ad_, result);
            }
        });
}

void VLTNativeAdPresenter::postParticipation() {
    // The notice is synchronous: while it is delivered, this presenter knows
    // the notice is its own and leaves it alone.
    const bool wasPosting = posting_;
    posting_ = true;
    auto view = view_.lock();
    // postingView is only compared by address in adParticipated and is never dereferenced.
    const auto* outerView = std::exchange(postingView, view.get());
    platform::NotificationCenter::defaultCenter().post(kVLTAdParticipatedNotification, ad_);
    postingView = outerView;
    posting_ = wasPosting;
}

void VLTNativeAdPresenter::adParticipated(const platform::Notification& notification) {
    // posting_ drops this presenter's own notice, since its caller already told the view.
    if (posting_ || !ad_) return;
    auto other = notification.objectAs<VLTAd>();
    if (!other) return;
    // One campaign of one user: another user's copy of it is not this one's.
    const bool sameAd =
        other == ad_ || (other->Id() && ad_->Id() && *other->Id() == *ad_->Id() && other->user() == ad_->user());
    // When either ad lacks an Id, only the same object counts as the same ad.
    if (!sameAd) return;
    ad_->markParticipated();
    // The view that is posting has told its host already, so presenters of an earlier ad on that
    // view only mark their ad.
    if (auto view = view_.lock(); view && view.get() != postingView) view->handleParticipation(ad_);
}

void VLTNativeAdPresenter::playButtonTapped() {
    // The flags set by these handlers feed shouldAutoPlayVideo: play and fullscreen clear the
    // pause, and pause sets it.
    ad_->setVideoAsStoppedByUserAction(false);
    if (auto view = view_.lock()) view->handleClick(ad_);
}

void VLTNativeAdPresenter::pauseButtonTapped() {
    ad_->setVideoAsStoppedByUserAction(true);
    if (auto view = view_.lock()) view->handleClick(ad_);
}

void VLTNativeAdPresenter::fullscreenButtonTapped() {
    ad_->setVideoAsStoppedByUserAction(false);
    if (auto view = view_.lock()) view->handleClick(ad_);
    switchToFullscreen();
}

void VLTNativeAdPresenter::learnMoreButtonTapped() {
    if (auto view = view_.lock()) view->handleClick(ad_);
    auto metadata = ad_->creative()->videoAdMetadata();
    // Without metadata or a landing URL, the click is reported but nothing opens and no
    // landing-open report follows.
    auto landing = VLTURLConverter::stringToURL(metadata ? metadata->landingUrl() : std::nullopt);
    if (!landing) return;
    interactor_->openUrl(*landing, ad_);
    if (auto view = view_.lock()) view->handleLandingPageOpen(ad_);
}

void VLTNativeAdPresenter::muteButtonTapped() { ad_->setVideoAsMuted(true); }

void VLTNativeAdPresenter::unmuteButtonTapped() { ad_->setVideoAsMuted(false); }

void VLTNativeAdPresenter::videoWillPlaying() {
    ad_->setVideoAsStoppedByUserAction(false);
    const auto& creative = ad_->creative();
    // The metadata is prefetched with an empty completion so that a later switchToFullscreen finds
    // it and switches without waiting.
    if (!creative->videoAdMetadata())
        interactor_->fetchVideoAdMetadata(creative, [](std::shared_ptr<VLTCreative>, std::optional<VLTError>) {});
}

void VLTNativeAdPresenter::videoPassedMinimumPlayTime(double second) {
    interactor_->recordPlayTime(ad_, second);
    // The play time is recorded before the reward is requested.
    requestReward();
}

void VLTNativeAdPresenter::videoFinished(double second) {
    interactor_->recordPlayTime(ad_, second);
    // The playtime is reset so that a later mediaViewPrepared passes zero as the video's start.
    ad_->setPlaytime(0);
    if (auto view = view_.lock()) view->handleVideoPlayFinish(ad_);
}

// A pause only reports play time and does not touch the user-stop flag, which pauseButtonTapped
// sets.
void VLTNativeAdPresenter::videoPaused(double second) { interactor_->recordPlayTime(ad_, second); }

}  // namespace velotra
