#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// The device's registration with the campaign API: its session key and device
/// id. Immutable.
class VELOTRA_EXPORT VLTSession {
public:
    VLTSession(std::optional<std::string> sessionKey, std::optional<std::string> deviceId);

    /// `initWithDictionary:`: "session_key" as text, "device_id" converted to
    /// text (it arrives as a number); a missing key gives nil.
    static std::shared_ptr<VLTSession> fromDictionary(const Json& dictionary);

    const std::optional<std::string>& sessionKey() const { return sessionKey_; }
    const std::optional<std::string>& deviceId() const { return deviceId_; }

    /// `toDictionary`: {"session_key": key}; empty when there is no key.
    Json toDictionary() const;

private:
    const std::optional<std::string> sessionKey_;
    const std::optional<std::string> deviceId_;
};

}  // namespace velotra
