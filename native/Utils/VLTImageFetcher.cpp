#include "native/Utils/VLTImageFetcher.h"

#include "native/Utils/VLTURLConverter.h"
#include "platform/UI/ImageLoader.h"

namespace velotra {

void VLTImageFetcher::renderImage(const std::optional<std::string>& url,
                                  const std::shared_ptr<platform::ImageView>& imageView) {
    if (!imageView) return;
    auto converted = VLTURLConverter::stringToURL(url);
    if (!converted) return;
    if (auto loader = platform::ImageLoader::shared()) loader->load(*converted, imageView);
}

}  // namespace velotra
