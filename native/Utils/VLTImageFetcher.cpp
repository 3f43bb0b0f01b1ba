#include <velotra/native/Utils/VLTImageFetcher.h>

#include <velotra/native/Utils/VLTURLConverter.h>
#include <velotra/platform/UI/ImageLoader.h>

namespace velotra {

void VLTImageFetcher::renderImage(const std::optional<std::string>& url,
                                  const std::shared_ptr<platform::ImageView>& imageView) {
    if (!imageView) return;
    auto loader = platform::ImageLoader::shared();
    auto converted = VLTURLConverter::stringToURL(url);
    if (!converted) {
        // A reused view must not keep (or later receive) the previous picture.
        if (loader) loader->cancelLoad(imageView);
        imageView->setImage(nullptr);
        return;
    }
    if (loader) loader->load(*converted, imageView);
}

}  // namespace velotra
