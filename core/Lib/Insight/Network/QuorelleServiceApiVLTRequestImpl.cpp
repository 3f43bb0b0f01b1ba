/*
 * Asks the screen service for SDK-init data by posting the unit id to "init_sdk/", and settles the
 * returned signal from the request's callbacks; only a JSON object reply counts as success.
 */
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApiVLTRequestImpl.h>

#include <velotra/core/Network/VLTRequest.h>

namespace velotra {

QuorelleServiceApiVLTRequestImpl::QuorelleServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)) {}

platform::Signal<Json> QuorelleServiceApiVLTRequestImpl::initializeSdk(const std::string& unitId) {
    platform::Signal<Json> result;
    // With no request object the signal fails before it is returned, so the caller never waits on
    // a signal that cannot settle.
    if (!request_) {
        result.fail(platform::Error("No request object.", 0));
        return result;
    }
    request_->post(
        "init_sdk/", Json{{"unit_id", unitId}},
        [result](const Json& reply) {
            // A scalar or array reply, such as true, fails.
            if (reply.is_object())
                result.sendValue(reply);
            else
                result.fail(platform::Error("The SDK-init reply is not an object.", 0));
        },
        [result](const VLTError& error) {
            result.fail(error.rawError().value_or(platform::Error("The SDK-init request failed.", 0)));
        });
    return result;
}

}  // namespace velotra
