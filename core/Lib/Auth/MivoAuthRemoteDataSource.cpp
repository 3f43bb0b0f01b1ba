/*
 * Logs in at the auth service and turns the reply into a token signal. Storing and clearing always
 * fail, because the service keeps no token.
 */
#include <velotra/core/Lib/Auth/MivoAuthRemoteDataSource.h>

namespace velotra {

MivoAuthRemoteDataSource::MivoAuthRemoteDataSource(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {}

platform::Signal<std::string> MivoAuthRemoteDataSource::requestToken(const std::optional<MivoAccount>& account) {
    using Out = platform::Signal<std::string>;
    if (!request_) return Out::failure(platform::Error(kErrorDomain, 0, "no request"));
    // Starts as an empty object, so a missing account still posts a body; each present account
    // field adds one key, e.g. an account with only appId set gives just "app_id".
    Json body = Json::object();
    if (account) {
        if (account->appId()) body["app_id"] = *account->appId();
        if (account->publisherUserId()) body["publisher_user_id"] = *account->publisherUserId();
        if (account->ifa()) body["ifa"] = *account->ifa();
        if (account->ifv()) body["ifv"] = *account->ifv();
    }
    // The signal is returned before any reply arrives; both callbacks capture it by value and
    // settle it later.
    Out out;
    request_->post(
        "auth", body, true,
        [out](const Json& reply) {
            auto token = json::readString(reply, "token");
            // An empty string counts as no token, so the repository can tell this case from a
            // transport failure by kNoTokenErrorCode.
            if (!token || token->empty()) {
                out.fail(platform::Error(kErrorDomain, kNoTokenErrorCode, "the login reply holds no token"));
                return;
            }
            out.sendValue(*token);
        },
        [out](const VLTError& error) {
            // Passes on the request layer's raw error when there is one; otherwise it wraps the
            // error's description in this domain with code 0.
            out.fail(error.rawError() ? *error.rawError()
                                      : platform::Error(kErrorDomain, 0, error.description()));
        });
    return out;
}

platform::Completable MivoAuthRemoteDataSource::storeToken(const std::string&) {
    return platform::Completable::failure(
        platform::Error(kNotSupportedDomain, 0, "storeToken: is not supported feature"));
}

platform::Completable MivoAuthRemoteDataSource::clearToken() {
    return platform::Completable::failure(
        platform::Error(kNotSupportedDomain, 0, "clearToken is not supported feature"));
}

}  // namespace velotra
