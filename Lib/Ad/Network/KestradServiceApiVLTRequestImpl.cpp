/*
 * Sends the categories GET through a VLTRequest and turns its two callbacks into one signal: a
 * reply is sent as the value, and a request error fails it.
 */
#include <velotra/Lib/Ad/Network/KestradServiceApiVLTRequestImpl.h>

namespace velotra {

KestradServiceApiVLTRequestImpl::KestradServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {}

platform::Signal<Json> KestradServiceApiVLTRequestImpl::getCpsCategories() {
    platform::Signal<Json> signal;
    // Without a request, the signal fails before it is returned.
    if (!request_) {
        signal.fail(platform::Error("KestradServiceApiVLTRequestImpl", 0, "no request"));
        return signal;
    }
    request_->get(
        kCategoriesPath, Json::object(), [signal](const Json& reply) { signal.sendValue(reply); },
        [signal](const VLTError& error) { signal.fail(error.rawError().value_or(error.streamError())); });
    return signal;
}

}  // namespace velotra
