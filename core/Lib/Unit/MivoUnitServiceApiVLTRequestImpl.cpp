#include "core/Lib/Unit/MivoUnitServiceApiVLTRequestImpl.h"

namespace velotra {

MivoUnitServiceApiVLTRequestImpl::MivoUnitServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {
    if (request_) request_->setIgnoreDefaultParams(true);
}

std::string MivoUnitServiceApiVLTRequestImpl::encodePathSegment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

platform::Signal<MivoUnitSetting> MivoUnitServiceApiVLTRequestImpl::getUnitSetting(const std::string& unitId) {
    using Out = platform::Signal<MivoUnitSetting>;
    if (unitId.empty()) return Out::failure(VLTError(VLTErrorCodeInvalidRequest).streamError());
    if (!request_) return Out::failure(platform::Error(kErrorDomain, 0, "no request"));
    Out out;
    request_->get(
        "units/" + encodePathSegment(unitId), Json(),
        [out](const Json& reply) {
            const Json* settings = json::readObject(reply, "settings");
            out.sendValue(settings ? MivoUnitSetting(*settings) : MivoUnitSetting());
        },
        [out](const VLTError& error) {
            out.fail(error.rawError() ? *error.rawError()
                                      : platform::Error(kErrorDomain, error.code(), error.description()));
        });
    return out;
}

}  // namespace velotra
