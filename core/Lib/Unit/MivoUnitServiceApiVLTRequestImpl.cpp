/*
 * Fetches unit settings over a VLTRequest. The constructor switches default parameters off once.
 * getUnitSetting checks its input, sends one GET, and settles the returned signal from the
 * request's success or failure callback.
 */
#include <velotra/core/Lib/Unit/MivoUnitServiceApiVLTRequestImpl.h>

#include <velotra/platform/Foundation/URL.h>

namespace velotra {

MivoUnitServiceApiVLTRequestImpl::MivoUnitServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {
    // This is done at construction so every later GET goes without default parameters. A null
    // request is accepted here, and each call then fails.
    if (request_) request_->setIgnoreDefaultParams(true);
}

platform::Signal<MivoUnitSetting> MivoUnitServiceApiVLTRequestImpl::getUnitSetting(const std::string& unitId) {
    using Out = platform::Signal<MivoUnitSetting>;
    // This check comes before the request check, so an empty id fails the same way even when there
    // is no request.
    if (unitId.empty()) return Out::failure(VLTError(VLTErrorCodeInvalidRequest).streamError());
    if (!request_) return Out::failure(platform::Error(kErrorDomain, 0, "no request"));
    // The callbacks capture copies of out by value, and the signal returned below is settled
    // through them.
    Out out;
    request_->get(
        "units/" + platform::percentEncode(unitId), Json(),
        [out](const Json& reply) {
            const Json* settings = json::readObject(reply, "settings");
            out.sendValue(settings ? MivoUnitSetting(*settings) : MivoUnitSetting());
        },
        [out](const VLTError& error) {
            // The platform error underneath is preferred; only a VLTError without one is rebuilt
            // in this class's domain, keeping its code and description.
            out.fail(error.rawError() ? *error.rawError()
                                      : platform::Error(kErrorDomain, error.code(), error.description()));
        });
    return out;
}

}  // namespace velotra
