/*
 * Gathers, in creative order, the icon, image and overlay URLs that convert and passes them to the
 * shared image loader in a single prefetch call; null creatives contribute nothing.
 */
#include <velotra/native/Utils/VLTCreativePrefetcher.h>

#include <velotra/native/Utils/VLTURLConverter.h>
#include <velotra/platform/UI/ImageLoader.h>

namespace velotra {

VLTCreativePrefetcher::VLTCreativePrefetcher(std::vector<std::shared_ptr<VLTCreative>> creatives)
    : creatives_(std::move(creatives)) {}

void VLTCreativePrefetcher::prefetch() const {
    std::vector<platform::URL> urls;
    for (const auto& creative : creatives_) {
        if (!creative) continue;
        for (const auto* text : {&creative->iconUrl(), &creative->imageUrl(), &creative->overlayImageUrl()})
            if (auto url = VLTURLConverter::stringToURL(*text)) urls.push_back(std::move(*url));
    }
    // Without a shared loader the collected list is discarded. With one, prefetch is called even
    // when the list is empty.
    if (auto loader = platform::ImageLoader::shared()) loader->prefetch(urls);
}

}  // namespace velotra
