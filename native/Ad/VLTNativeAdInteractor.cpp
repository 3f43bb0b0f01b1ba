/*
 * Turns a native ad presenter's requests into calls on the core: a fresh tracker or loader per
 * call, the reward handler, the landing reward manager followed by the facade's launcher, and the
 * optional use cases. A missing use case makes its call a silent no-op, while a missing conversion
 * tracker fails the returned signal. Conversion checks hold an earning ticket from the reward
 * handler across the asynchronous check and pass the earner, taken at the click, to the grant.
 * Landing opens attach the reward manager before the launcher opens the same text.
 */
#include <velotra/native/Ad/VLTNativeAdInteractor.h>

#include <velotra/Libraries/MivoLandingTransitionChecker/MivoLandingTransitionChecker.h>
#include <velotra/core/Ad/Tracker/VLTTracker.h>
#include <velotra/core/Ad/Video/VLTVideoAdMetadataLoader.h>
#include <velotra/core/Launcher/VLTLauncher.h>
#include <velotra/core/Lib/StoreKit/MivoStoreKit.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Velotra.h>
#include <velotra/native/Utils/VLTApplicationLauncher.h>

namespace velotra {

namespace {
// The landing type whose landing opens in the kit's own browser.
constexpr std::int32_t kInAppLandingType = 3;
}  // namespace

VLTNativeAdInteractor::VLTNativeAdInteractor(std::shared_ptr<VLTLandingRewardManager> landingRewardManager,
                                             std::shared_ptr<MivoConversionTracker> conversionTracker,
                                             std::shared_ptr<MivoCheckStatusUseCase> checkStatusUseCase,
                                             std::shared_ptr<MivoStoreKitUseCase> storeKitUseCase,
                                             VLTRewardHandler rewardHandler)
    : landingRewardManager_(std::move(landingRewardManager)),
      conversionTracker_(std::move(conversionTracker)),
      checkStatusUseCase_(std::move(checkStatusUseCase)),
      storeKitUseCase_(std::move(storeKitUseCase)),
      rewardHandler_(std::move(rewardHandler)) {}

void VLTNativeAdInteractor::fetchVideoAdMetadata(const std::shared_ptr<VLTCreative>& creative,
                                                 MetadataCompletion onComplete) {
    // A null creative returns without ever calling onComplete, so the caller gets no answer at
    // all.
    if (!creative) return;
    // Both callbacks capture creative and onComplete by value, so they do not depend on this
    // call's frame.
    VLTVideoAdMetadataLoader(creative).loadMetadata(
        [creative, onComplete] {
            // Success hands back the same creative with no error.
            if (onComplete) onComplete(creative, std::nullopt);
        },
        [onComplete](const VLTError& error) {
            // Failure hands back a null creative with the loader's error.
            if (onComplete) onComplete(nullptr, error);
        });
}

void VLTNativeAdInteractor::requestReward(const std::shared_ptr<VLTAd>& ad, StartCallback onStart,
                                          CompleteCallback onComplete) {
    // Each callback is wrapped so an empty StartCallback or CompleteCallback is skipped rather
    // than invoked.
    rewardHandler_.requestReward(
        ad,
        [onStart = std::move(onStart)] {
            if (onStart) onStart();
        },
        [onComplete = std::move(onComplete)](VLTRewardResult result) {
            if (onComplete) onComplete(result);
        });
}

platform::Signal<int> VLTNativeAdInteractor::requestConversionTracking(const std::shared_ptr<VLTAd>& ad,
                                                                       const std::optional<std::string>& url,
                                                                       const std::shared_ptr<platform::View>& view) {
    platform::Signal<int> result;
    // Without a tracker the signal fails at once with the tracker's invalid-URL code.
    if (!conversionTracker_) {
        result.fail(platform::Error(MivoConversionTracker::kErrorDomain, MivoConversionTracker::kInvalidUrlCode,
                                    "no conversion tracker"));
        return result;
    }
    // Whose conversion this is is settled now, at the click, not when the
    // service answers (which may be half an hour later, after a switch).
    std::optional<VLTUserKey> earner;
    // The earning under way, held by the check until its outcome (a check
    // that can no longer settle lets it go with its callbacks).
    auto earning = std::make_shared<VLTRewardHandler::EarningTicket>();
    // With a null ad there is no earner and the ticket stays default, so the check runs unguarded
    // and success always sends 0.
    if (ad) {
        earner = rewardHandler_.earnerOf(*ad);
        // One check per user and campaign: a tap while the check runs, or
        // after the conversion was paid, checks nothing and reports nothing.
        *earning = VLTRewardHandler::beginEarning(*ad, *earner);
        // A refused ticket completes the signal with no value, so the caller sees neither 0 nor an
        // error.
        if (!*earning) {
            result.complete();
            return result;
        }
    }
    // Both branches share the ticket and reset it first, ending the earning whether the check
    // succeeds or fails.
    conversionTracker_->checkConversion(url, view).subscribeCompletion(
        [result, earning](const platform::Error& error) {
            earning->reset();
            result.fail(error);
        },
        [result, ad, earner, rewards = rewardHandler_, earning] {
            earning->reset();
            // If grantEarned reports false for the earner taken at the click, the signal fails
            // with kConvertedForAnotherUserCode instead of sending 0.
            if (earner && !rewards.grantEarned(ad, *earner)) {
                result.fail(platform::Error(kConversionErrorDomain, kConvertedForAnotherUserCode,
                                            "The conversion belongs to a user who is no longer signed in"));
                return;
            }
            // Success is reported as the single value 0.
            result.sendValue(0);
        });
    return result;
}

// Each tracker call builds a fresh VLTTracker; nothing is kept between calls.
void VLTNativeAdInteractor::recordImpression(const std::shared_ptr<VLTAd>& ad) { VLTTracker().impressed(ad); }

void VLTNativeAdInteractor::recordClick(const std::shared_ptr<VLTAd>& ad) { VLTTracker().clicked(ad); }

void VLTNativeAdInteractor::recordPlayTime(const std::shared_ptr<VLTAd>& ad, double playtime) {
    VLTTracker().videoPlayedForSeconds(playtime, ad);
}

void VLTNativeAdInteractor::openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>& ad) {
    // The short form attaches with no start or completion callbacks.
    openUrl(url, ad, nullptr, nullptr);
}

void VLTNativeAdInteractor::openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>& ad,
                                    StartCallback onStart, CompleteCallback onComplete) {
    // One text for both: the launcher keeps the hub's landing (and the
    // manager's registration) only when it is handed the landing's own address.
    const std::string& text = url.absoluteString();
    // A missing manager skips only the attach; the landing still opens.
    if (landingRewardManager_) landingRewardManager_->attach(text, ad, std::move(onStart), std::move(onComplete));
    Velotra::sharedInstance()->launcher()->open(createLaunchInfo(text, ad));
}

std::shared_ptr<VLTLaunchInfo> VLTNativeAdInteractor::createLaunchInfo(const std::string& url,
                                                                       const std::shared_ptr<VLTAd>& ad) {
    // Example: a creative with landing type 3 gives external false, an in-app open; any other
    // type, or a null ad, opens externally.
    const bool external = !ad || ad->creative()->landingType() != kInAppLandingType;
    return std::make_shared<VLTLaunchInfo>(url, ad, nullptr, external);
}

void VLTNativeAdInteractor::recordClickState(const platform::URL& url) {
    if (!checkStatusUseCase_) return;
    // The empty handlers drop both outcomes of the request.
    checkStatusUseCase_->execute(url.absoluteString()).subscribeCompletion([](const platform::Error&) {}, [] {});
}

void VLTNativeAdInteractor::openSkStoreProduct(const platform::URL& url) {
    if (!storeKitUseCase_) return;
    // Only a fetched product reaches the store sheet, opened from the top controller found when
    // the product arrives.
    storeKitUseCase_->getStoreKitProduct(url.absoluteString())
        .subscribe(
            [](const std::shared_ptr<MivoStoreKitProduct>& product) {
                std::make_shared<MivoStoreKit>()->openWithStoreKitProduct(product, topViewController());
            },
            [](const platform::Error&) {});
}

platform::Signal<int> VLTNativeAdInteractor::checkLandingTransition(const std::shared_ptr<platform::View>& view) {
    // A fresh checker per call; its signal is returned unchanged.
    return MivoLandingTransitionChecker().check(view);
}

}  // namespace velotra
