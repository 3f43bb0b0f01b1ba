/*
 * Fetches video metadata with a GET to the creative's already-encoded click URL and builds
 * VLTVideoAdMetadata from an object reply. Every outcome goes through the optional callbacks.
 */
#include <velotra/core/Ad/Video/VLTVideoAdMetadataRequest.h>

#include <velotra/core/Network/VLTRequest.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra {

void VLTVideoAdMetadataRequest::loadVideoAdMetadata(const std::shared_ptr<VLTCreative>& creative,
                                                    SuccessCallback onSuccess, FailureCallback onFailure) {
    if (!creative || !creative->encodedClickUrl()) {
        // The failure is posted rather than called, so the caller never sees a callback before
        // loadVideoAdMetadata returns.
        platform::RunLoop::main().post([onFailure = std::move(onFailure)] {
            if (onFailure) onFailure(VLTError(VLTErrorCodeInvalidRequest));
        });
        return;
    }
    auto request = VLTRequest::requestWithoutBaseUrl();
    // The encoded URL already holds its query, so it goes out exactly as encoded, with nothing
    // appended.
    request->setIgnoreDefaultParams(true);
    request->get(
        *creative->encodedClickUrl(), Json::object(), VLTRequest::kDefaultTimeout,
        [onSuccess, onFailure](const Json& reply) {
            // An array, a scalar or an empty body cannot become metadata, so it is reported as
            // code 0 instead of being passed to the constructor.
            if (!reply.is_object()) {
                VLTLog("Failed to create videoAdMetadata");
                if (onFailure) onFailure(VLTError(VLTErrorCodeUnknown));
                return;
            }
            auto metadata = std::make_shared<VLTVideoAdMetadata>(reply);
            if (onSuccess) onSuccess(metadata);
        },
        [onFailure](const VLTError& error) {
            if (onFailure) onFailure(error);
        });
}

}  // namespace velotra
