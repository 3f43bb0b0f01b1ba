#pragma once

#include <velotra/core/Models/VLTCreative.h>
#include <velotra/core/Models/VLTVideoAdMetadata.h>
#include <velotra/core/Network/VLTError.h>

#include <functional>
#include <memory>

namespace velotra {

/// Fetches a video or VAST creative's reward rules from its encoded click URL.
class VLTVideoAdMetadataRequest {
public:
    using SuccessCallback = std::function<void(const std::shared_ptr<VLTVideoAdMetadata>& metadata)>;
    using FailureCallback = std::function<void(const VLTError& error)>;

    VLTVideoAdMetadataRequest() = delete;

    /// `+loadVideoAdMetadataForCreative:onSuccess:onFailure:` - GETs the
    /// creative's `encodedClickUrl` as a whole URL on a new request without a
    /// base URL and without the default parameters (the request layer's
    /// headers still go out), 5 s. An object reply becomes the metadata; any
    /// other reply logs "Failed to create videoAdMetadata" and fails with code
    /// 0; a failed request passes the request layer's error on. A null creative
    /// or a nil encoded click URL fails with code 2 and sends nothing. Both
    /// callbacks are optional; they run on the main queue, never inside the call.
    static void loadVideoAdMetadata(const std::shared_ptr<VLTCreative>& creative, SuccessCallback onSuccess,
                                    FailureCallback onFailure);
};

}  // namespace velotra
