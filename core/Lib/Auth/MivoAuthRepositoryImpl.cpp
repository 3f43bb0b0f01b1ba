/*
 * Joins the remote login with the local store. A token from the service is stored locally before
 * it is passed on, and a reply with no token clears the token stored before. Reads and clears go
 * to the local source only. An optional gate, asked when the reply arrives, can drop the reply
 * before anything is stored or cleared.
 */
#include <velotra/core/Lib/Auth/MivoAuthRepositoryImpl.h>

#include <velotra/core/Lib/Auth/MivoAuthRemoteDataSource.h>

namespace velotra {

namespace {
platform::Error missingSource() {
    return platform::Error(MivoAuthRepository::kErrorDomain, 0, "no auth data source");
}
}  // namespace

MivoAuthRepositoryImpl::MivoAuthRepositoryImpl(std::shared_ptr<MivoAuthDataSource> localDataSource,
                                               std::shared_ptr<MivoAuthDataSource> remoteDataSource)
    : local_(std::move(localDataSource)), remote_(std::move(remoteDataSource)) {}

platform::Signal<std::string> MivoAuthRepositoryImpl::requestToken(const MivoAccount& account, ReplyGate gate) {
    // Login needs both sources, while getToken and clearToken check only for the local one.
    if (!local_ || !remote_) return platform::Signal<std::string>::failure(missingSource());
    platform::Signal<std::string> out;
    // The callbacks hold their own reference to the local source, so it is still there if the
    // reply outlives this repository.
    auto local = local_;
    remote_->requestToken(account).subscribe(
        [out, local, gate](const std::string& token) {
            if (gate && !gate()) {
                out.fail(platform::Error(kErrorDomain, kDroppedErrorCode, "login reply dropped"));
                return;
            }
            local->storeToken(token);
            out.sendValue(token);
        },
        [out, local, gate](const platform::Error& error) {
            // The gate also runs on failure, so a dropped reply neither clears the stored token
            // nor reports the service's own error.
            if (gate && !gate()) {
                out.fail(platform::Error(kErrorDomain, kDroppedErrorCode, "login reply dropped"));
                return;
            }
            // A reply without a token leaves no stale token behind.
            if (error.domain == MivoAuthRemoteDataSource::kErrorDomain &&
                error.code == MivoAuthRemoteDataSource::kNoTokenErrorCode)
                local->clearToken();
            // Every other remote error is passed on unchanged and leaves the stored token as it
            // was.
            out.fail(error);
        },
        [out] { out.complete(); });
    return out;
}

platform::Signal<std::string> MivoAuthRepositoryImpl::getToken() {
    // The local source ignores the account, so none is passed.
    if (!local_) return platform::Signal<std::string>::failure(missingSource());
    return local_->requestToken(std::nullopt);
}

platform::Completable MivoAuthRepositoryImpl::clearToken() {
    if (!local_) return platform::Completable::failure(missingSource());
    return local_->clearToken();
}

}  // namespace velotra
