#include <velotra/platform/Media/VastAdsLoader.h>

#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/View.h>

namespace velotra::platform {

void VastAdsLoader::requestAds(const VastAdsRequest& request) {
    // A document over the bound is refused by its size alone: it is neither
    // kept nor copied.
    const bool oversize = request.adsResponse.size() > VastReader::kMaxDocumentBytes;
    requests_.push_back(oversize ? VastAdsRequest{std::string(), request.displayContainer} : request);
    std::weak_ptr<VastAdsLoader> weak = weak_from_this();
    std::weak_ptr<View> container = request.displayContainer ? request.displayContainer->adContainer() : nullptr;
    auto answer = [weak, container](VastReader::Result result) {
        auto self = weak.lock();
        if (!self) return;
        auto delegate = self->delegate_.lock();
        if (result.error) {
            if (delegate) delegate->adsLoaderFailed(*self, VastAdError{result.error->code, result.error->message});
            return;
        }
        auto manager = VastAdsManager::make(std::move(*result.ad), container);
        if (delegate) delegate->adsLoaderLoadedAds(*self, manager);
    };
    if (oversize) {  // refused by its size alone, at no cost
        RunLoop::main().post([answer, result = VastReader::read(request.adsResponse)] { answer(result); });
        return;
    }
    if (request.adsResponse.size() <= kReadOnMainThreadBytes) {
        RunLoop::main().post([answer, document = request.adsResponse] { answer(VastReader::read(document)); });
        return;
    }
    BackgroundQueue::shared().post([answer, document = request.adsResponse]() mutable {
        auto result = VastReader::read(document);
        std::string().swap(document);
        RunLoop::main().post([answer, result = std::move(result)]() mutable { answer(std::move(result)); });
    });
}

}  // namespace velotra::platform
