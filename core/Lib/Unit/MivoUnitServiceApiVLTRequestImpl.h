#pragma once

#include <velotra/core/Lib/Unit/MivoUnitServiceApi.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>
#include <string>

namespace velotra {

/// The unit settings over a VLTRequest on the campaign base address:
/// GET "units/<unit id>" without parameters (the default parameters are
/// switched off; the default headers are sent).
class MivoUnitServiceApiVLTRequestImpl : public MivoUnitServiceApi {
public:
    static constexpr const char* kErrorDomain = "MivoUnitServiceApi";

    /// `initWithVLTRequest:`: switches the request's default parameters off.
    explicit MivoUnitServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request);

    /// `getUnitSettingWithUnitId:`: sends the GET at once. The unit id is
    /// percent-encoded as one path segment (only unreserved characters stay).
    /// The signal sends the reply's "settings" (an empty setting when absent),
    /// or fails with the raw platform error of the request layer's VLTError.
    /// An empty unit id sends nothing and fails at once with the stream error
    /// (VLTError::streamError) of a VLTError of code 2.
    platform::Signal<MivoUnitSetting> getUnitSetting(const std::string& unitId) override;

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
