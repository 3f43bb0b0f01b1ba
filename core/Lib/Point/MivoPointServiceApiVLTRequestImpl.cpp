/*
 * Implements the point service on a VLTRequest. The fetch template sends each GET at once, then
 * completes the signal with the parsed reply or fails it. Each operation supplies only a parser
 * for its reply.
 */
#include <velotra/core/Lib/Point/MivoPointServiceApiVLTRequestImpl.h>

#include <optional>
#include <string>

namespace velotra {

namespace {

// Prefers the platform error wrapped by the request layer; without one, builds a kErrorDomain
// error from the VLTError's code and description.
platform::Error rawErrorOf(const VLTError& error) {
    if (error.rawError()) return *error.rawError();
    return platform::Error(MivoPointServiceApiVLTRequestImpl::kErrorDomain, error.code(), error.description());
}

// `parse` answers the reply's value, or nil when the reply does not hold one.
template <class T, class Parse>
platform::Signal<T> fetch(const std::shared_ptr<VLTRequest>& request, const char* path, Parse parse) {
    // A null request fails at once with code 0, and nothing is sent.
    if (!request)
        return platform::Signal<T>::failure(
            platform::Error(MivoPointServiceApiVLTRequestImpl::kErrorDomain, 0, "no request"));
    platform::Signal<T> out;
    request->get(
        path, Json(),
        [out, parse, path](const Json& reply) {
            // A parser that answers none fails the signal with kIncompleteReplyErrorCode and names
            // the path, for example "the balance reply is incomplete".
            std::optional<T> value = parse(reply);
            if (value)
                out.sendValue(std::move(*value));
            else
                out.fail(platform::Error(MivoPointServiceApiVLTRequestImpl::kErrorDomain,
                                         MivoPointServiceApiVLTRequestImpl::kIncompleteReplyErrorCode,
                                         std::string("the ") + path + " reply is incomplete"));
        },
        [out](const VLTError& error) { out.fail(rawErrorOf(error)); });
    return out;
}

}  // namespace

MivoPointServiceApiVLTRequestImpl::MivoPointServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {
    if (request_) request_->setIgnoreDefaultParams(true);
}

platform::Signal<std::int64_t> MivoPointServiceApiVLTRequestImpl::getBalance() {
    // The amount is a number or numeric text. The lenient readers count a
    // boolean as 1 or 0, which is no balance: such a reply fails the query.
    return fetch<std::int64_t>(request_, "balance", [](const Json& reply) -> std::optional<std::int64_t> {
        // For example, {"amount": true} answers none here and fails the query, while {"amount":
        // 120} goes on to readOptionalInt64 and gives 120.
        if (reply.is_object()) {
            auto it = reply.find("amount");
            if (it != reply.end() && it->is_boolean()) return std::nullopt;
        }
        return json::readOptionalInt64(reply, "amount");
    });
}

platform::Signal<MivoPointAppConfig> MivoPointServiceApiVLTRequestImpl::getAppConfig() {
    // This parser always answers a value, so app-config never fails as incomplete; missing fields
    // read as 0 or false.
    return fetch<MivoPointAppConfig>(request_, "app-config",
                                     [](const Json& reply) { return std::optional<MivoPointAppConfig>(MivoPointAppConfig(reply)); });
}

}  // namespace velotra
