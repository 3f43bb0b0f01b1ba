#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Auth/VLTAuthRequestProtocol.h>
#include <velotra/core/Lib/Auth/MivoAuthUseCase.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Network/VLTError.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velotra {

/// Runs the session road of the current user profile: device registration,
/// login, token; and logs out. Thread-safe; replies arrive on the main queue.
class VELOTRA_EXPORT VLTAuthManager : public std::enable_shared_from_this<VLTAuthManager> {
public:
    using SuccessHandler = std::function<void(std::shared_ptr<VLTUserProfile> profile)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    /// `initWithAuthRequest:authUseCase:` (the plain initialiser yields no object).
    static std::shared_ptr<VLTAuthManager> create(std::shared_ptr<VLTAuthRequestProtocol> authRequest,
                                                  std::shared_ptr<MivoAuthUseCase> authUseCase);

    VLTAuthManager() = delete;
    VLTAuthManager(const VLTAuthManager&) = delete;
    VLTAuthManager& operator=(const VLTAuthManager&) = delete;

    const std::shared_ptr<VLTAuthRequestProtocol>& authRequest() const { return authRequest_; }
    const std::shared_ptr<MivoAuthUseCase>& authUseCase() const { return authUseCase_; }

    /// The current profile; null until one is set.
    std::shared_ptr<VLTUserProfile> userProfile() const;
    void setUserProfile(std::shared_ptr<VLTUserProfile> profile);

    /// `registerUserProfileOnSuccess:onFailure:`: registers the current profile:
    /// POST "devices", keeps the session on the profile, logs in with the
    /// configuration's app id and the profile's user id, advertising id and
    /// vendor id; once the token is stored posts VLTSessionRegisteredNotification
    /// (object: this manager) and then calls onSuccess with the profile.
    /// onFailure receives the VLTError of a failed step: the request layer's for
    /// the registration, code 3 (time-out) or 0 for the login, also for a login
    /// reply without a token (which removes the token stored before).
    ///
    /// Every reply is applied to the profile that started the road: when the
    /// current profile has been replaced meanwhile, the reply is dropped
    /// (nothing stored, neither callback called). With no current profile only
    /// a log line is written. Both callbacks are optional.
    void registerUserProfile(SuccessHandler onSuccess, FailureHandler onFailure);

    /// `unregisterUserProfile`: logs out (removes the stored token). The
    /// profile and its session stay.
    void unregisterUserProfile();

    /// `getAuthToken`: the stored token or nil, read synchronously.
    std::optional<std::string> getAuthToken() const;

private:
    VLTAuthManager(std::shared_ptr<VLTAuthRequestProtocol> authRequest, std::shared_ptr<MivoAuthUseCase> authUseCase);

    bool isCurrent(const std::shared_ptr<VLTUserProfile>& profile) const;
    void onSession(const std::shared_ptr<VLTUserProfile>& profile, std::shared_ptr<VLTSession> session,
                   SuccessHandler onSuccess, FailureHandler onFailure);

    const std::shared_ptr<VLTAuthRequestProtocol> authRequest_;
    const std::shared_ptr<MivoAuthUseCase> authUseCase_;
    mutable std::mutex mutex_;
    std::shared_ptr<VLTUserProfile> userProfile_;
};

}  // namespace velotra
