#include <velotra/platform/Media/VastAdsLoader.h>

#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/View.h>

namespace velotra::platform {

void VastAdsLoader::requestAds(const VastAdsRequest& request) {
    requests_.push_back(request);
    std::weak_ptr<VastAdsLoader> weak = weak_from_this();
    std::weak_ptr<View> container = request.displayContainer ? request.displayContainer->adContainer() : nullptr;
    std::string document = request.adsResponse;
    RunLoop::main().post([weak, container, document = std::move(document)] {
        auto self = weak.lock();
        if (!self) return;
        auto result = VastReader::read(document);
        auto delegate = self->delegate_.lock();
        if (result.error) {
            if (delegate) delegate->adsLoaderFailed(*self, VastAdError{result.error->code, result.error->message});
            return;
        }
        auto manager = VastAdsManager::make(std::move(*result.ad), container);
        if (delegate) delegate->adsLoaderLoadedAds(*self, manager);
    });
}

}  // namespace velotra::platform
