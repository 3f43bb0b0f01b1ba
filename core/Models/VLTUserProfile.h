#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTSession.h>
#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velotra {

/// The user's gender as the host knows it.
using VLTGender = std::int32_t;
inline constexpr VLTGender VLTGenderUnknown = 0;
inline constexpr VLTGender VLTGenderMale = 1;
inline constexpr VLTGender VLTGenderFemale = 2;

/// The host's user as the kit sees it: the publisher's user id, optional birth
/// year and gender, the device's advertising and vendor identifiers and, once
/// the device is registered, its session. Its dictionary form is the body of
/// the device registration, the widget archive and the profile context of host
/// web pages. The settable fields are guarded: any thread may read or set them.
class VELOTRA_EXPORT VLTUserProfile {
public:
    /// `initWithUserId:birthYear:gender:`: also captures, now, the platform's
    /// advertising identifier and identifier for vendor.
    VLTUserProfile(std::optional<std::string> userId, std::uint64_t birthYear, VLTGender gender);

    /// `initWithUserId:`: birth year 0, gender 0.
    explicit VLTUserProfile(std::optional<std::string> userId);

    /// `initWithDictionary:`: reads the profile dictionary ("user_id", "ad_id",
    /// "ifv", "birth_year", "gender" "M"/"F", and the session from the same
    /// top-level "session_key"/"device_id"). The device's identifiers are not
    /// read: absent keys stay nil. A negative birth year reads as 0 (unknown).
    static std::shared_ptr<VLTUserProfile> fromDictionary(const Json& dictionary);

    VLTUserProfile(const VLTUserProfile&) = delete;
    VLTUserProfile& operator=(const VLTUserProfile&) = delete;

    const std::optional<std::string>& userId() const { return userId_; }
    VLTGender gender() const { return gender_; }
    /// 0 means unknown.
    std::uint64_t birthYear() const { return birthYear_; }

    std::optional<std::string> adId() const;
    void setAdId(std::optional<std::string> adId);
    std::optional<std::string> ifv() const;
    void setIfv(std::optional<std::string> ifv);
    /// Null until the device is registered.
    std::shared_ptr<VLTSession> session() const;
    void setSession(std::shared_ptr<VLTSession> session);

    /// True when there is a session and it has a session key.
    bool isSessionRegistered() const;

    /// `toDictionary`: "user_id", "ad_id", "ifv" when non-nil; "birth_year"
    /// when not 0; "gender" always ("M", "F" or ""); "session_key" when registered.
    Json toDictionary() const;

private:
    struct FromDictionary {};
    VLTUserProfile(FromDictionary, std::optional<std::string> userId, std::uint64_t birthYear, VLTGender gender);

    const std::optional<std::string> userId_;
    const std::uint64_t birthYear_;
    const VLTGender gender_;
    mutable std::mutex mutex_;
    std::optional<std::string> adId_;
    std::optional<std::string> ifv_;
    std::shared_ptr<VLTSession> session_;
};

}  // namespace velotra
