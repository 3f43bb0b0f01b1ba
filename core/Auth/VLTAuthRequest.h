#pragma once

#include <velotra/core/Auth/VLTAuthRequestProtocol.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>

namespace velotra {

/// The device registration over a VLTRequest on the version-3 campaign base
/// address: POST "devices", form body: the profile dictionary over the default
/// parameters; the reply's "result" is the session.
class VLTAuthRequest : public VLTAuthRequestProtocol {
public:
    /// `initWithVLTRequest:`
    explicit VLTAuthRequest(std::shared_ptr<VLTRequest> request);

    /// A reply without "result" gives a session without key. A session that
    /// cannot be built logs "Failed to create session" and fails with code 0;
    /// a failed POST passes the request layer's VLTError on unchanged. A null
    /// profile fails with code 2 (asynchronously) and sends nothing.
    void registerUserProfile(const std::shared_ptr<VLTUserProfile>& profile, SessionHandler onSuccess,
                             FailureHandler onFailure) override;

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
