/*
 * Keeps the auth token in a key-value store under one fixed key and answers every call at once
 * with a signal that is already settled. Reads ignore the account. Writes and removals flush the
 * store and report a failed flush as a failure. A missing store fails every call.
 */
#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>

namespace velotra {

MivoAuthLocalDataSource::MivoAuthLocalDataSource(std::shared_ptr<platform::KeyValueStore> userDefaults)
    : store_(std::move(userDefaults)) {}

platform::Signal<std::string> MivoAuthLocalDataSource::requestToken(const std::optional<MivoAccount>&) {
    if (store_) {
        // An absent entry falls through to the failure below, so a missing token and a missing
        // store fail the same way.
        if (auto token = store_->string(kTokenKey)) return platform::Signal<std::string>::just(*token);
    }
    return platform::Signal<std::string>::failure(platform::Error(kErrorDomain, 0, "no token stored"));
}

platform::Completable MivoAuthLocalDataSource::storeToken(const std::string& token) {
    if (!store_) return platform::Completable::failure(platform::Error(kErrorDomain, 0, "no store"));
    store_->set(kTokenKey, token);
    // The value is already set when the flush fails, and it is not rolled back before the failure
    // is returned.
    if (!store_->synchronize())
        return platform::Completable::failure(platform::Error(kErrorDomain, 0, "the store cannot be written"));
    return platform::Completable::empty();
}

platform::Completable MivoAuthLocalDataSource::clearToken() {
    if (!store_) return platform::Completable::failure(platform::Error(kErrorDomain, 0, "no store"));
    store_->remove(kTokenKey);
    if (!store_->synchronize())
        return platform::Completable::failure(platform::Error(kErrorDomain, 0, "the store cannot be written"));
    return platform::Completable::empty();
}

}  // namespace velotra
