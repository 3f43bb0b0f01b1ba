/*
 * Holds a session key and a device id read from a dictionary. Only the key is written back, so the
 * device id does not survive a round trip.
 */
#include <velotra/core/Models/VLTSession.h>

namespace velotra {

VLTSession::VLTSession(std::optional<std::string> sessionKey, std::optional<std::string> deviceId)
    : sessionKey_(std::move(sessionKey)), deviceId_(std::move(deviceId)) {}

std::shared_ptr<VLTSession> VLTSession::fromDictionary(const Json& dictionary) {
    return std::make_shared<VLTSession>(json::readString(dictionary, "session_key"),
                                        json::readString(dictionary, "device_id"));
}

Json VLTSession::toDictionary() const {
    Json out = Json::object();
    if (sessionKey_) out["session_key"] = *sessionKey_;
    return out;
}

}  // namespace velotra
