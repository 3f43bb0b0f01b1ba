#pragma once

#include <velotra/core/Lib/Auth/MivoAccount.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <optional>
#include <string>

namespace velotra {

/// A source of the auth token: the shared store (local) or the auth service
/// (remote). Every operation answers with a signal; none throws.
class MivoAuthDataSource {
public:
    virtual ~MivoAuthDataSource() = default;

    /// `requestTokenWithAccount:`: the token, or a failure.
    virtual platform::Signal<std::string> requestToken(const std::optional<MivoAccount>& account) = 0;
    /// `storeToken:`: completes without a value, or fails.
    virtual platform::Completable storeToken(const std::string& token) = 0;
    /// `clearToken`: completes without a value, or fails.
    virtual platform::Completable clearToken() = 0;
};

}  // namespace velotra
