#pragma once

#include <velotra/core/Lib/Auth/MivoAuthDataSource.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>

namespace velotra {

/// The login at the auth service: POST "auth", JSON body "app_id",
/// "publisher_user_id", "ifa", "ifv" over the default parameters (a value the
/// account lacks is left out); the reply's "token" is the token.
class MivoAuthRemoteDataSource : public MivoAuthDataSource {
public:
    static constexpr const char* kErrorDomain = "MivoAuthRemoteDataSource";
    /// The reply held no usable "token" (absent, not text, or empty).
    static constexpr std::int64_t kNoTokenErrorCode = 1;
    /// storeToken and clearToken: the service cannot keep a token.
    static constexpr const char* kNotSupportedDomain = "Not supported feature";

    /// `initWithVLTRequest:` (a request on the auth service base address).
    explicit MivoAuthRemoteDataSource(std::shared_ptr<VLTRequest> request);

    /// Sends the login at once. The signal sends the reply's "token", or fails
    /// with the raw platform error of the request layer's VLTError, or with
    /// kNoTokenErrorCode when the reply holds no token.
    platform::Signal<std::string> requestToken(const std::optional<MivoAccount>& account) override;

    /// Not supported: fails at once with kNotSupportedDomain, code 0, and the
    /// message "storeToken: is not supported feature" (nothing is thrown).
    platform::Completable storeToken(const std::string& token) override;
    /// Not supported: as storeToken, "clearToken is not supported feature".
    platform::Completable clearToken() override;

private:
    std::shared_ptr<VLTRequest> request_;
};

}  // namespace velotra
