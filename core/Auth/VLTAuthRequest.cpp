/*
 * Registers a device by posting the profile's dictionary to "devices" through the held request,
 * then builds a session from the reply's "result" and passes it to onSuccess. A null profile or
 * request, a reply that yields no session, or a failed post goes to onFailure instead.
 */
#include <velotra/core/Auth/VLTAuthRequest.h>

#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra {

VLTAuthRequest::VLTAuthRequest(std::shared_ptr<VLTRequest> request) : request_(std::move(request)) {}

void VLTAuthRequest::registerUserProfile(const std::shared_ptr<VLTUserProfile>& profile, SessionHandler onSuccess,
                                         FailureHandler onFailure) {
    if (!profile || !request_) {
        // Posted to the main run loop so that onFailure runs later and never inside this call.
        platform::RunLoop::main().post([onFailure] {
            if (onFailure) onFailure(VLTError(VLTErrorCodeInvalidRequest));
        });
        return;
    }
    request_->post(
        "devices", profile->toDictionary(),
        [onSuccess, onFailure](const Json& reply) {
            std::shared_ptr<VLTSession> session;
            try {
                const Json* result = json::readObject(reply, "result");
                // A reply without a "result" object is built from an empty object, and any
                // exception thrown while parsing or building counts as no session.
                session = VLTSession::fromDictionary(result ? *result : Json::object());
            } catch (...) {
                session = nullptr;
            }
            if (!session) {
                VLTLog("Failed to create session");
                if (onFailure) onFailure(VLTError(VLTErrorCodeUnknown));
                return;
            }
            if (onSuccess) onSuccess(std::move(session));
        },
        [onFailure](const VLTError& error) {
            if (onFailure) onFailure(error);
        });
}

}  // namespace velotra
