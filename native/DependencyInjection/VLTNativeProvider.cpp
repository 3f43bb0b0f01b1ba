/*
 * Builds native ad and article presenters, each on a freshly made interactor whose parts come from
 * the core provider handed at construction. The presenter factories fetch the use cases from the
 * core provider, build a landing reward manager on the event reward use case, pass everything to
 * the interactor factory, and hand the interactor to the presenter's create together with the item
 * and its view. Nothing is cached between calls.
 */
#include <velotra/native/DependencyInjection/VLTNativeProvider.h>

#include <velotra/core/Lib/Event/MivoEventProvider.h>

namespace velotra {

VLTNativeProvider::VLTNativeProvider(std::shared_ptr<VLTProvider> provider) : provider_(std::move(provider)) {}

std::shared_ptr<MivoConversionTracker> VLTNativeProvider::conversionTracker() const {
    // A new tracker on each call, so two ads never hold the same tracker object.
    return std::make_shared<MivoConversionTracker>(provider_->checkStatusUseCase());
}

std::shared_ptr<VLTNativeAdPresenter> VLTNativeProvider::createNativeAdPresenter(
    const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTNativeAdViewProtocol>& view) const {
    // A null ad yields no presenter and touches no use case.
    if (!ad) return nullptr;
    auto tracker = conversionTracker();
    auto storeKitUseCase = provider_->storeKitUseCase();
    auto eventRewardUseCase = provider_->eventProvider()->getMivoRequestEventRewardUseCase();
    auto landingRewardManager = createLandingRewardManager(eventRewardUseCase);
    auto checkStatusUseCase = provider_->checkStatusUseCase();
    auto interactor = createNativeAdInteractor(std::move(landingRewardManager), std::move(tracker),
                                               std::move(checkStatusUseCase), std::move(storeKitUseCase));
    return VLTNativeAdPresenter::create(ad, view, std::move(interactor));
}

std::shared_ptr<VLTLandingRewardManager> VLTNativeProvider::createLandingRewardManager(
    std::shared_ptr<MivoRequestEventRewardUseCase> useCase) const {
    return std::make_shared<VLTLandingRewardManager>(std::move(useCase), provider_->hostFacts());
}

std::shared_ptr<VLTNativeAdInteractor> VLTNativeProvider::createNativeAdInteractor(
    std::shared_ptr<VLTLandingRewardManager> landingRewardManager,
    std::shared_ptr<MivoConversionTracker> conversionTracker,
    std::shared_ptr<MivoCheckStatusUseCase> checkStatusUseCase,
    std::shared_ptr<MivoStoreKitUseCase> storeKitUseCase) const {
    // The handler holds a copy of the core provider pointer, which keeps the provider alive, and
    // asks it for a reward request each time the handler calls this maker rather than once here.
    VLTRewardHandler rewards([provider = provider_] { return provider->rewardRequest(); }, provider_->hostFacts());
    return std::make_shared<VLTNativeAdInteractor>(std::move(landingRewardManager), std::move(conversionTracker),
                                                   std::move(checkStatusUseCase), std::move(storeKitUseCase),
                                                   std::move(rewards));
}

std::shared_ptr<VLTArticlePresenter> VLTNativeProvider::createArticlePresenter(
    const std::shared_ptr<VLTArticle>& article, const std::shared_ptr<VLTArticleViewProtocol>& view) const {
    // Same rule as for ads: no article, no presenter; an article interactor needs only the landing
    // reward manager.
    if (!article) return nullptr;
    auto eventRewardUseCase = provider_->eventProvider()->getMivoRequestEventRewardUseCase();
    auto interactor = createArticleInteractor(createLandingRewardManager(eventRewardUseCase));
    return VLTArticlePresenter::create(article, view, std::move(interactor));
}

std::shared_ptr<VLTArticleInteractor> VLTNativeProvider::createArticleInteractor(
    std::shared_ptr<VLTLandingRewardManager> landingRewardManager) const {
    return std::make_shared<VLTArticleInteractor>(std::move(landingRewardManager));
}

}  // namespace velotra
