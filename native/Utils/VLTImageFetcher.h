#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/ImageView.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// Loads server-given image URLs into image views.
class VELOTRANATIVE_EXPORT VLTImageFetcher {
public:
    VLTImageFetcher() = delete;

    /// `+renderImageFromUrl:onImageView:` - the text through
    /// VLTURLConverter::stringToURL, then the shared image loader loads it
    /// into the view. Without a URL (nil, or text that is no URL) the view's
    /// image is cleared and its pending load cancelled, so a reused view never
    /// shows an earlier picture. Nothing happens without a view.
    static void renderImage(const std::optional<std::string>& url,
                            const std::shared_ptr<platform::ImageView>& imageView);
};

}  // namespace velotra
