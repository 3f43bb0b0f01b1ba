#pragma once

#include <velotra/Libraries/MivoConversionTracker/MivoConversionTracker.h>
#include <velotra/core/Ad/Reward/VLTLandingRewardManager.h>
#include <velotra/core/Ad/Reward/VLTRewardHandler.h>
#include <velotra/core/Launcher/VLTLaunchInfo.h>
#include <velotra/core/Lib/Event/MivoCheckStatusUseCase.h>
#include <velotra/core/Lib/StoreKit/MivoStoreKitUseCase.h>
#include <velotra/native/Ad/VLTNativeAdInteractorProtocol.h>

#include <memory>
#include <string>

namespace velotra {

/// Carries out a native ad presenter's requests against the core: trackers,
/// video metadata, rewards (VLTRewardHandler), landing pages (the landing
/// reward manager, then the facade's launcher), the store sheet, click-state
/// and conversion checks and the landing-transition check. Failures of
/// trackers, click-state checks and store-product fetches are swallowed;
/// reward failures arrive as result codes, metadata failures as the
/// completion's error, conversion failures as the signal's error.
///
/// Holds its four collaborators strongly; each presenter has its own
/// interactor. Main thread only.
class VLTNativeAdInteractor : public VLTNativeAdInteractorProtocol {
public:
    /// Domain and code of a conversion confirmed after the user who earned it
    /// switched to another user or signed out.
    static constexpr const char* kConversionErrorDomain = "VLTNativeAdInteractor";
    static constexpr int kConvertedForAnotherUserCode = 1;

    /// `initWithLandingRewardManager:mivoConversionTracker:mivoCheckStatusUseCase:mivoStoreKitUseCase:`;
    /// rewards are claimed through `rewardHandler`.
    VLTNativeAdInteractor(std::shared_ptr<VLTLandingRewardManager> landingRewardManager,
                          std::shared_ptr<MivoConversionTracker> conversionTracker,
                          std::shared_ptr<MivoCheckStatusUseCase> checkStatusUseCase,
                          std::shared_ptr<MivoStoreKitUseCase> storeKitUseCase, VLTRewardHandler rewardHandler);
    VLTNativeAdInteractor() = delete;

    const std::shared_ptr<VLTLandingRewardManager>& landingRewardManager() const { return landingRewardManager_; }
    const std::shared_ptr<MivoConversionTracker>& conversionTracker() const { return conversionTracker_; }
    const std::shared_ptr<MivoCheckStatusUseCase>& checkStatusUseCase() const { return checkStatusUseCase_; }
    const std::shared_ptr<MivoStoreKitUseCase>& storeKitUseCase() const { return storeKitUseCase_; }

    /// A new VLTVideoAdMetadataLoader on the creative; the loader stores the
    /// metadata on the creative before the completion runs.
    void fetchVideoAdMetadata(const std::shared_ptr<VLTCreative>& creative, MetadataCompletion onComplete) override;
    /// The reward handler's requestReward.
    void requestReward(const std::shared_ptr<VLTAd>& ad, StartCallback onStart, CompleteCallback onComplete) override;
    /// The conversion tracker's check: its failure is the signal's failure.
    /// The conversion belongs to the user who earned it, taken at the call
    /// (VLTRewardHandler::earnerOf: the user the ad was loaded for, else the
    /// user signed in now). A confirmed conversion marks the ad and that
    /// user's pooled copies participated (VLTRewardHandler::grantEarned);
    /// then the signal sends 0 and completes while that user is signed in,
    /// and otherwise fails with kConversionErrorDomain /
    /// kConvertedForAnotherUserCode: a switch of user or a sign-out keeps the
    /// check, but what the earner gains is never reported as the current
    /// user's. A switch away and back reports it.
    platform::Signal<int> requestConversionTracking(const std::shared_ptr<VLTAd>& ad,
                                                    const std::optional<std::string>& url,
                                                    const std::shared_ptr<platform::View>& view) override;
    /// A new VLTTracker's impressed:.
    void recordImpression(const std::shared_ptr<VLTAd>& ad) override;
    /// A new VLTTracker's clicked:.
    void recordClick(const std::shared_ptr<VLTAd>& ad) override;
    /// A new VLTTracker's videoPlayedForSeconds:onTrackable:.
    void recordPlayTime(const std::shared_ptr<VLTAd>& ad, double playtime) override;
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>& ad) override;
    /// Attaches the landing reward manager with the URL's text and the
    /// callbacks, then opens a launch info of the same text through the
    /// facade's launcher.
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>& ad, StartCallback onStart,
                 CompleteCallback onComplete) override;
    /// The check-status use case's GET of the URL; nothing waits for its answer.
    void recordClickState(const platform::URL& url) override;
    /// The store-kit use case's product for the link, then a new MivoStoreKit
    /// opens it from the application's top controller; failures are ignored.
    void openSkStoreProduct(const platform::URL& url) override;
    /// A new MivoLandingTransitionChecker's check.
    platform::Signal<int> checkLandingTransition(const std::shared_ptr<platform::View>& view) override;

    /// `createLaunchInfoWithUrl:ad:` - the external browser unless the
    /// creative's landing type is 3.
    static std::shared_ptr<VLTLaunchInfo> createLaunchInfo(const std::string& url, const std::shared_ptr<VLTAd>& ad);

private:
    std::shared_ptr<VLTLandingRewardManager> landingRewardManager_;
    std::shared_ptr<MivoConversionTracker> conversionTracker_;
    std::shared_ptr<MivoCheckStatusUseCase> checkStatusUseCase_;
    std::shared_ptr<MivoStoreKitUseCase> storeKitUseCase_;
    VLTRewardHandler rewardHandler_;
};

}  // namespace velotra
