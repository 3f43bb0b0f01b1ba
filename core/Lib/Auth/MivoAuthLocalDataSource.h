#pragma once

#include <velotra/core/Lib/Auth/MivoAuthDataSource.h>
#include <velotra/platform/Services/KeyValueStore.h>

#include <memory>

namespace velotra {

/// The auth token in the shared store, under "vlt_user_default_key_token".
/// Answers at once, on the caller's thread. Failures carry the domain
/// "MivoAuthLocalDataSource", code 0.
class MivoAuthLocalDataSource : public MivoAuthDataSource {
public:
    static constexpr const char* kErrorDomain = "MivoAuthLocalDataSource";
    static constexpr const char* kTokenKey = "vlt_user_default_key_token";

    /// `initWithUserDefaults:`
    explicit MivoAuthLocalDataSource(std::shared_ptr<platform::KeyValueStore> userDefaults);

    /// The stored token (the account is ignored); fails when none is stored.
    platform::Signal<std::string> requestToken(const std::optional<MivoAccount>& account) override;
    /// Writes the token and flushes; fails when the flush fails.
    platform::Completable storeToken(const std::string& token) override;
    /// Removes the token and flushes; fails when the flush fails.
    platform::Completable clearToken() override;

private:
    std::shared_ptr<platform::KeyValueStore> store_;
};

}  // namespace velotra
