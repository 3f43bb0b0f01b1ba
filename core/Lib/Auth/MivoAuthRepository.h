#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Auth/MivoAccount.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <functional>
#include <optional>
#include <string>

namespace velotra {

/// The auth token: logged in through the service, kept in the shared store.
class VELOTRA_EXPORT MivoAuthRepository {
public:
    /// Asked when a login reply arrives, before its token is stored: false
    /// drops the reply (nothing is stored, the signal fails with
    /// kDroppedErrorCode in kErrorDomain).
    using ReplyGate = std::function<bool()>;

    static constexpr const char* kErrorDomain = "MivoAuthRepository";
    static constexpr std::int64_t kDroppedErrorCode = 1;

    virtual ~MivoAuthRepository() = default;

    /// `requestTokenWithAccount:`: logs in; a token that arrives is stored
    /// before the subscriber hears it.
    virtual platform::Signal<std::string> requestToken(const MivoAccount& account, ReplyGate gate = {}) = 0;
    /// `getToken`: the stored token, or a failure when none is stored.
    virtual platform::Signal<std::string> getToken() = 0;
    /// `clearToken`: removes the stored token.
    virtual platform::Completable clearToken() = 0;
};

}  // namespace velotra
