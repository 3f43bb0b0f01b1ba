/*
 * Reads a VAST request's document and hands the delegate the resulting ads manager or the reader's
 * error on a later main-queue turn. A document over the reader's bound is read at once, a small
 * one on a main-queue turn, and a larger one on the background queue, whose result is posted back
 * to the main queue.
 */
#include <velotra/platform/Media/VastAdsLoader.h>

#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/View.h>

namespace velotra::platform {

void VastAdsLoader::requestAds(const VastAdsRequest& request) {
    ++requestCount_;
    std::weak_ptr<VastAdsLoader> weak = weak_from_this();
    std::weak_ptr<View> container = request.displayContainer ? request.displayContainer->adContainer() : nullptr;
    // The loader is held weakly, so an answer for a destroyed loader is dropped; the manager
    // receives the container view weakly, as it was at request time.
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
    // The document is shared with the reading turn, not copied; a document
    // over the reader's bound is refused by its size alone, at no cost.
    std::shared_ptr<const std::string> document = request.adsResponse;
    const std::size_t bytes = document ? document->size() : 0;
    if (bytes > VastReader::kMaxDocumentBytes) {
        // bytes is over the bound here, so the document is non-null; the read runs now, inside the
        // capture, and only its result is posted.
        RunLoop::main().post([answer, result = VastReader::read(*document)] { answer(result); });
        return;
    }
    if (bytes <= kReadOnMainThreadBytes) {
        // A null document reads as an empty string_view.
        RunLoop::main().post([answer, document] { answer(VastReader::read(document ? std::string_view(*document) : std::string_view())); });
        return;
    }
    BackgroundQueue::shared().post([answer, document = std::move(document)]() mutable {
        auto result = VastReader::read(*document);
        // Releases this task's share of the text before the result is posted back.
        document.reset();
        RunLoop::main().post([answer, result = std::move(result)]() mutable { answer(std::move(result)); });
    });
}

}  // namespace velotra::platform
