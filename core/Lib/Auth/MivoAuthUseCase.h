#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Auth/MivoAuthRepository.h>

#include <memory>

namespace velotra {

/// Log-in, log-out and the stored token.
class VELOTRA_EXPORT MivoAuthUseCase {
public:
    /// `initWithRepository:`
    explicit MivoAuthUseCase(std::shared_ptr<MivoAuthRepository> repository);

    /// `loginWithAccount:`: the token, stored before it is sent. `gate` is asked
    /// when the reply arrives; false drops it unstored (see MivoAuthRepository).
    platform::Signal<std::string> login(const MivoAccount& account, MivoAuthRepository::ReplyGate gate = {}) const;
    /// `logout`: removes the stored token.
    platform::Completable logout() const;
    /// `getToken`: the stored token, or a failure when none is stored.
    platform::Signal<std::string> getToken() const;

private:
    std::shared_ptr<MivoAuthRepository> repository_;
};

}  // namespace velotra
