/*
 * Forwards login, logout and token reads to the repository. A missing repository becomes an
 * immediate failure in the repository's error domain, with code 0.
 */
#include <velotra/core/Lib/Auth/MivoAuthUseCase.h>

namespace velotra {

namespace {
platform::Error noRepository() {
    return platform::Error(MivoAuthRepository::kErrorDomain, 0, "no auth repository");
}
}  // namespace

MivoAuthUseCase::MivoAuthUseCase(std::shared_ptr<MivoAuthRepository> repository)
    : repository_(std::move(repository)) {}

platform::Signal<std::string> MivoAuthUseCase::login(const MivoAccount& account,
                                                     MivoAuthRepository::ReplyGate gate) const {
    if (!repository_) return platform::Signal<std::string>::failure(noRepository());
    // The gate is passed through unchanged; with the repository implementation, an empty gate
    // keeps every reply.
    return repository_->requestToken(account, std::move(gate));
}

platform::Completable MivoAuthUseCase::logout() const {
    if (!repository_) return platform::Completable::failure(noRepository());
    // In the repository implementation, this reaches only the local store and does not call the
    // service.
    return repository_->clearToken();
}

platform::Signal<std::string> MivoAuthUseCase::getToken() const {
    if (!repository_) return platform::Signal<std::string>::failure(noRepository());
    return repository_->getToken();
}

}  // namespace velotra
