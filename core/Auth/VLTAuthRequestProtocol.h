#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTSession.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Network/VLTError.h>

#include <functional>
#include <memory>

namespace velotra {

/// The device registration at the campaign API.
class VELOTRA_EXPORT VLTAuthRequestProtocol {
public:
    using SessionHandler = std::function<void(std::shared_ptr<VLTSession> session)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    virtual ~VLTAuthRequestProtocol() = default;

    /// `registerUserProfile:onSuccess:onFailure:`: registers the profile's
    /// device; onSuccess receives the session of the reply's "result", onFailure
    /// a VLTError. Each is called only when set, on the main queue.
    virtual void registerUserProfile(const std::shared_ptr<VLTUserProfile>& profile, SessionHandler onSuccess,
                                     FailureHandler onFailure) = 0;
};

}  // namespace velotra
