#pragma once

#include <velotra/Lib/Ad/Network/KestradServiceApi.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>

namespace velotra {

/// The campaign API's shopping calls over a request on the older campaign base
/// URL, default parameters on.
class KestradServiceApiVLTRequestImpl : public KestradServiceApi {
public:
    static constexpr const char* kCategoriesPath = "shopping/categories/";

    KestradServiceApiVLTRequestImpl() = delete;
    /// `initWithVLTRequest:`
    explicit KestradServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request);

    /// `getCpsCategories`: GET "shopping/categories/" with no parameters of its
    /// own (5 s), started before this returns. The parsed reply is sent as it
    /// is, then the signal completes; a failed request fails it with the
    /// VLTError's raw error (its stream error when it has none). Outcomes on the
    /// main queue. Nothing is cached: each call sends a request.
    platform::Signal<Json> getCpsCategories() override;

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
