/*
 * Turns one GET of a server-given status URL into a Completable. It completes only when the reply
 * is an object whose "result" is the boolean true, and fails on every other reply and on any
 * request error.
 */
#include <velotra/core/Lib/Event/MivoCheckStatusUseCase.h>

namespace velotra {

MivoCheckStatusUseCase::MivoCheckStatusUseCase(std::shared_ptr<VLTRequest> request)
    : request_(request ? std::move(request) : VLTRequest::requestWithoutBaseUrl()) {}

platform::Completable MivoCheckStatusUseCase::execute(const std::string& url) const {
    platform::Completable signal;
    request_->get(
        url, Json::object(), VLTRequest::kDefaultTimeout,
        [signal](const Json& reply) {
            // A string "true", a missing key or an array reply all count as unconfirmed.
            const bool confirmed = reply.is_object() && reply.contains("result") && reply["result"].is_boolean() &&
                                   reply["result"].get<bool>();
            if (confirmed) {
                signal.complete();
                return;
            }
            platform::Error error(kErrorDomain, 0, kInvalidResponseMessage);
            // The message is also stored under "message" in user info, which is where readers of
            // this error look it up.
            error.userInfo["message"] = std::string(kInvalidResponseMessage);
            signal.fail(std::move(error));
        },
        [signal](const VLTError& error) { signal.fail(error.rawError().value_or(error.streamError())); });
    return signal;
}

}  // namespace velotra
