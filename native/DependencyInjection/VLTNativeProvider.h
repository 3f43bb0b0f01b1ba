#pragma once

#include <velotra/Libraries/MivoConversionTracker/MivoConversionTracker.h>
#include <velotra/core/Ad/Reward/VLTLandingRewardManager.h>
#include <velotra/core/DependencyInjection/VLTProvider.h>
#include <velotra/native/Ad/VLTNativeAdInteractor.h>
#include <velotra/native/Ad/VLTNativeAdPresenter.h>
#include <velotra/native/Article/VLTArticleInteractor.h>
#include <velotra/native/Article/VLTArticlePresenter.h>

#include <memory>

namespace velotra {

/// Wires a native ad or article presenter to its interactor and the core's
/// use cases, one fresh set per item: every presenter has its own
/// interactor, landing reward manager and (for ads) conversion tracker, so
/// two items shown by one view share nothing. Main thread only.
class VLTNativeProvider {
public:
    /// On the core provider it is handed (not null); the views a host makes
    /// take theirs from kitNativeProvider().
    explicit VLTNativeProvider(std::shared_ptr<VLTProvider> provider);
    VLTNativeProvider() = delete;

    const std::shared_ptr<VLTProvider>& provider() const { return provider_; }
    /// `conversionTracker` - a new tracker on the core's check-status use case at every call.
    std::shared_ptr<MivoConversionTracker> conversionTracker() const;

    /// `createNativeAdPresenterWithAd:view:` - null without an ad.
    std::shared_ptr<VLTNativeAdPresenter> createNativeAdPresenter(
        const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTNativeAdViewProtocol>& view) const;
    /// `createLandingRewardManagerWithRequestEventRewardUseCase:` - a new manager
    /// that claims landing rewards through `useCase`.
    std::shared_ptr<VLTLandingRewardManager> createLandingRewardManager(
        std::shared_ptr<MivoRequestEventRewardUseCase> useCase) const;
    /// `createNativeAdInteractorWithLandingRewardManager:conversionTracker:checkStatusUseCase:storeKitUseCase:`;
    /// the interactor claims rewards through the core provider's reward requests.
    std::shared_ptr<VLTNativeAdInteractor> createNativeAdInteractor(
        std::shared_ptr<VLTLandingRewardManager> landingRewardManager,
        std::shared_ptr<MivoConversionTracker> conversionTracker,
        std::shared_ptr<MivoCheckStatusUseCase> checkStatusUseCase,
        std::shared_ptr<MivoStoreKitUseCase> storeKitUseCase) const;

    /// `createArticlePresenterWithArticle:view:` - null without an article.
    std::shared_ptr<VLTArticlePresenter> createArticlePresenter(
        const std::shared_ptr<VLTArticle>& article, const std::shared_ptr<VLTArticleViewProtocol>& view) const;
    /// `createArticleInteractorWithLandingRewardManager:` - a new interactor on the manager.
    std::shared_ptr<VLTArticleInteractor> createArticleInteractor(
        std::shared_ptr<VLTLandingRewardManager> landingRewardManager) const;

private:
    std::shared_ptr<VLTProvider> provider_;
};

/// `init`: a native provider on the kit's own core provider, the one the
/// native ad and article views a host makes use. The native library's
/// composition root (VLTNativeProviderDefaults.cpp) is the only place in it
/// that reads the kit's internal instance.
std::shared_ptr<VLTNativeProvider> kitNativeProvider();

}  // namespace velotra
