// The host-facing entry points that make a kit object without being handed
// its factories: the composition root's half of those classes. Each fills what
// the host left out from the kit's one provider, bound when the object is
// made, and hands the loaders the host facts; the classes themselves run only
// on what they were handed and never read the kit's internal instance.
#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Article/VLTArticleLoader.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Unit/VLTUnitManager.h>

namespace velotra {

std::shared_ptr<VLTAdLoader> VLTAdLoader::create(std::string unitId, RequestFactory requestFactory) {
    if (!requestFactory)
        requestFactory = [provider = VelotraInternal::sharedInstance()->provider()] { return provider->adRequest(); };
    return std::make_shared<VLTAdLoader>(Passkey{}, std::move(unitId), std::move(requestFactory),
                                         VelotraInternal::hostFacts());
}

std::shared_ptr<VLTArticleLoader> VLTArticleLoader::create(std::string unitId, RequestFactory requestFactory) {
    if (!requestFactory)
        requestFactory = [provider = VelotraInternal::sharedInstance()->provider()] {
            return provider->articleRequest();
        };
    return std::make_shared<VLTArticleLoader>(Passkey{}, std::move(unitId), std::move(requestFactory),
                                              VelotraInternal::hostFacts());
}

std::shared_ptr<VLTUnitManager> VLTUnitManager::managerForUnitId(std::string unitId) {
    return managerForUnitId(std::move(unitId), VelotraInternal::sharedInstance()->provider()->unitUseCase());
}

}  // namespace velotra
