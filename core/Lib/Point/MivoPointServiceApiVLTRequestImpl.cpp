#include <velotra/core/Lib/Point/MivoPointServiceApiVLTRequestImpl.h>

namespace velotra {

namespace {

platform::Error rawErrorOf(const VLTError& error) {
    if (error.rawError()) return *error.rawError();
    return platform::Error(MivoPointServiceApiVLTRequestImpl::kErrorDomain, error.code(), error.description());
}

template <class T, class Parse>
platform::Signal<T> fetch(const std::shared_ptr<VLTRequest>& request, const char* path, Parse parse) {
    if (!request)
        return platform::Signal<T>::failure(
            platform::Error(MivoPointServiceApiVLTRequestImpl::kErrorDomain, 0, "no request"));
    platform::Signal<T> out;
    request->get(
        path, Json(), [out, parse](const Json& reply) { out.sendValue(parse(reply)); },
        [out](const VLTError& error) { out.fail(rawErrorOf(error)); });
    return out;
}

}  // namespace

MivoPointServiceApiVLTRequestImpl::MivoPointServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {
    if (request_) request_->setIgnoreDefaultParams(true);
}

platform::Signal<std::int32_t> MivoPointServiceApiVLTRequestImpl::getBalance() {
    return fetch<std::int32_t>(request_, "balance",
                               [](const Json& reply) { return json::readInt32(reply, "amount"); });
}

platform::Signal<MivoPointAppConfig> MivoPointServiceApiVLTRequestImpl::getAppConfig() {
    return fetch<MivoPointAppConfig>(request_, "app-config",
                                     [](const Json& reply) { return MivoPointAppConfig(reply); });
}

}  // namespace velotra
