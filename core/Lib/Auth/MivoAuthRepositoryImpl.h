#pragma once

#include <velotra/core/Lib/Auth/MivoAuthDataSource.h>
#include <velotra/core/Lib/Auth/MivoAuthRepository.h>

#include <memory>

namespace velotra {

/// The auth repository over the local (shared store) and remote (auth
/// service) sources.
///
/// requestToken: the remote login; a token that passes is stored through the
/// local source before the subscriber hears it (the store's outcome is not
/// awaited, a failed flush is ignored). A reply without a token removes the
/// token stored before and fails.
class MivoAuthRepositoryImpl : public MivoAuthRepository {
public:
    /// `initWithLocalDataSource:remoteDataSource:`
    MivoAuthRepositoryImpl(std::shared_ptr<MivoAuthDataSource> localDataSource,
                           std::shared_ptr<MivoAuthDataSource> remoteDataSource);

    platform::Signal<std::string> requestToken(const MivoAccount& account, ReplyGate gate = {}) override;
    platform::Signal<std::string> getToken() override;
    platform::Completable clearToken() override;

private:
    std::shared_ptr<MivoAuthDataSource> local_;
    std::shared_ptr<MivoAuthDataSource> remote_;
};

}  // namespace velotra
