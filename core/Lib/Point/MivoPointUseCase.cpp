/*
 * Answers the point queries through the repository and fails at once when there is none. Each
 * arriving balance is checked against the user who was signed in when it was requested.
 */
#include <velotra/core/Lib/Point/MivoPointUseCase.h>

#include <velotra/core/Models/VLTUserKey.h>

namespace velotra {

namespace {
platform::Error noRepository() { return platform::Error("MivoPointUseCase", 0, "no point repository"); }
}  // namespace

MivoPointUseCase::MivoPointUseCase(std::shared_ptr<MivoPointRepository> repository, VLTHostFacts hostFacts)
    : repository_(std::move(repository)), hostFacts_(std::move(hostFacts)) {}

platform::Signal<std::int64_t> MivoPointUseCase::getBalance() const {
    if (!repository_) return platform::Signal<std::int64_t>::failure(noRepository());
    // Taken before the query is sent. Comparing it with the key read again on arrival catches a
    // sign-out or user switch in between.
    const VLTUserKey askedFor = VLTUserKey::of(hostFacts_.userProfile());
    return repository_->getBalance().flatMap([facts = hostFacts_, askedFor](const std::int64_t& balance) {
        if (VLTUserKey::of(facts.userProfile()) != askedFor)
            return platform::Signal<std::int64_t>::failure(
                platform::Error(kErrorDomain, kUserChangedCode, "The balance arrived after the user changed"));
        return platform::Signal<std::int64_t>::just(balance);
    });
}

platform::Signal<MivoPointAppConfig> MivoPointUseCase::getAppConfig() const {
    if (!repository_) return platform::Signal<MivoPointAppConfig>::failure(noRepository());
    // App settings are not tied to a user, so they pass through unchecked.
    return repository_->getAppConfig();
}

}  // namespace velotra
