/*
 * Wraps VLTVideoAdMetadataRequest for one creative: the success path stores the fetched metadata
 * on the creative before the caller's callback runs, and the failure path only forwards the error.
 */
#include <velotra/core/Ad/Video/VLTVideoAdMetadataLoader.h>

#include <velotra/core/Ad/Video/VLTVideoAdMetadataRequest.h>

namespace velotra {

void VLTVideoAdMetadataLoader::loadMetadata(std::function<void()> onSuccess,
                                            std::function<void(const VLTError&)> onFailure) const {
    // The success lambda holds its own shared pointer, so the creative stays alive until the reply
    // arrives, even after the loader is gone.
    auto creative = creative_;
    VLTVideoAdMetadataRequest::loadVideoAdMetadata(
        creative,
        [creative, onSuccess = std::move(onSuccess)](const std::shared_ptr<VLTVideoAdMetadata>& metadata) {
            creative->setVideoAdMetadata(metadata);
            if (onSuccess) onSuccess();
        },
        [onFailure = std::move(onFailure)](const VLTError& error) {
            if (onFailure) onFailure(error);
        });
}

}  // namespace velotra
