#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Auth/VLTAuthRequestProtocol.h>
#include <velotra/core/Lib/Auth/MivoAuthUseCase.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Network/VLTError.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Runs the session road of the current user profile: device registration,
/// login, token; and logs out. Thread-safe; replies arrive on the main queue.
class VELOTRA_EXPORT VLTAuthManager : public std::enable_shared_from_this<VLTAuthManager> {
public:
    using SuccessHandler = std::function<void(std::shared_ptr<VLTUserProfile> profile)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    /// `initWithAuthRequest:authUseCase:` (the plain initialiser yields no object).
    /// A login reads the configuration's app id from `hostFacts` when it starts.
    static std::shared_ptr<VLTAuthManager> create(std::shared_ptr<VLTAuthRequestProtocol> authRequest,
                                                  std::shared_ptr<MivoAuthUseCase> authUseCase,
                                                  VLTHostFacts hostFacts);

    VLTAuthManager() = delete;
    VLTAuthManager(const VLTAuthManager&) = delete;
    VLTAuthManager& operator=(const VLTAuthManager&) = delete;

    const std::shared_ptr<VLTAuthRequestProtocol>& authRequest() const { return authRequest_; }
    const std::shared_ptr<MivoAuthUseCase>& authUseCase() const { return authUseCase_; }

    /// The current profile; null until one is set.
    std::shared_ptr<VLTUserProfile> userProfile() const;
    /// Setting another profile object abandons the registration under way.
    void setUserProfile(std::shared_ptr<VLTUserProfile> profile);

    /// `registerUserProfileOnSuccess:onFailure:`: registers the current profile:
    /// POST "devices", logs in with the configuration's app id and the
    /// profile's user id, advertising id and vendor id; once the token is
    /// stored, gives the profile the reply's session, posts
    /// VLTSessionRegisteredNotification (object: this manager) and then calls
    /// onSuccess with the profile. A profile therefore reads as registered only
    /// once its login stored a token.
    ///
    /// The stored token is removed before the registration starts, so nothing
    /// sent meanwhile carries an earlier user's credentials, and a failed
    /// registration leaves no token. onFailure receives the VLTError of a
    /// failed step: the request layer's for the registration, code 0 for a
    /// reply without a session key (no login follows), code 3 (time-out) or 0
    /// for the login, also for a login reply without a token.
    ///
    /// One registration per profile object: a call while that very profile's
    /// registration is under way starts nothing and hears its outcome. Every
    /// reply is applied only while its profile is current: when the profile
    /// has been replaced meanwhile, the reply is dropped (nothing stored,
    /// neither callback called). With no current profile only a log line is
    /// written. Both callbacks are optional.
    void registerUserProfile(SuccessHandler onSuccess, FailureHandler onFailure);

    /// `unregisterUserProfile`: logs out (removes the stored token). The
    /// profile and its session stay.
    void unregisterUserProfile();

    /// `getAuthToken`: the stored token or nil, read synchronously.
    std::optional<std::string> getAuthToken() const;

private:
    /// One registration under way: its profile and everyone waiting for it.
    struct Registration {
        std::shared_ptr<VLTUserProfile> profile;
        std::vector<SuccessHandler> onSuccess;
        std::vector<FailureHandler> onFailure;
    };

    VLTAuthManager(std::shared_ptr<VLTAuthRequestProtocol> authRequest, std::shared_ptr<MivoAuthUseCase> authUseCase,
                   VLTHostFacts hostFacts);

    /// Whether `registration` is still the one under way for the current profile.
    bool isLive(const std::shared_ptr<Registration>& registration) const;
    /// Ends `registration` when it is still live; false when it was dropped.
    bool end(const std::shared_ptr<Registration>& registration);
    void onSession(const std::shared_ptr<Registration>& registration, std::shared_ptr<VLTSession> session);
    void fail(const std::shared_ptr<Registration>& registration, const VLTError& error);
    void dropStoredToken();

    const std::shared_ptr<VLTAuthRequestProtocol> authRequest_;
    const std::shared_ptr<MivoAuthUseCase> authUseCase_;
    const VLTHostFacts hostFacts_;
    mutable std::mutex mutex_;
    std::shared_ptr<VLTUserProfile> userProfile_;
    std::shared_ptr<Registration> registration_;
};

}  // namespace velotra
