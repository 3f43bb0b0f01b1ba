/*
 * Keeps the host's user, with a fixed id, birth year and gender, plus identifiers and a session
 * that a mutex guards. The public constructors capture the device's identifiers from the platform
 * service. fromDictionary uses a private tagged constructor that skips that lookup, so every value
 * comes from the dictionary.
 */
#include <velotra/core/Models/VLTUserProfile.h>

#include <velotra/platform/Services/AdvertisingIdentifiers.h>
#include <velotra/platform/Services/Services.h>

#include <utility>

namespace velotra {

VLTUserProfile::VLTUserProfile(std::optional<std::string> userId, std::uint64_t birthYear, VLTGender gender)
    : userId_(std::move(userId)), birthYear_(birthYear), gender_(gender) {
    auto identifiers = platform::Services::advertisingIdentifiers();
    adId_ = identifiers->advertisingIdentifier();
    ifv_ = identifiers->identifierForVendor();
}

VLTUserProfile::VLTUserProfile(std::optional<std::string> userId) : VLTUserProfile(std::move(userId), 0, 0) {}

// The FromDictionary tag picks this overload, which skips the platform lookup so absent identifier
// keys stay nil.
VLTUserProfile::VLTUserProfile(FromDictionary, std::optional<std::string> userId, std::uint64_t birthYear,
                               VLTGender gender)
    : userId_(std::move(userId)), birthYear_(birthYear), gender_(gender) {}

std::shared_ptr<VLTUserProfile> VLTUserProfile::fromDictionary(const Json& dictionary) {
    VLTGender gender = VLTGenderUnknown;
    // Only exact "M" or "F" set a gender; other text, numbers and nil stay unknown.
    if (auto text = json::readString(dictionary, "gender")) {
        if (*text == "M") gender = VLTGenderMale;
        if (*text == "F") gender = VLTGenderFemale;
    }
    // Uses new rather than make_shared, since make_shared cannot reach the private constructor.
    std::shared_ptr<VLTUserProfile> profile(new VLTUserProfile(
        FromDictionary{}, json::readString(dictionary, "user_id"), json::readUInt64(dictionary, "birth_year"), gender));
    // Set without the lock: the profile is not yet shared with any other thread.
    profile->adId_ = json::readString(dictionary, "ad_id");
    profile->ifv_ = json::readString(dictionary, "ifv");
    // A session is always made, even with neither key, so session() is not null but
    // isSessionRegistered is false.
    profile->session_ = VLTSession::fromDictionary(dictionary);
    return profile;
}

std::optional<std::string> VLTUserProfile::adId() const {
    std::lock_guard lock(mutex_);
    return adId_;
}

void VLTUserProfile::setAdId(std::optional<std::string> adId) {
    std::lock_guard lock(mutex_);
    adId_ = std::move(adId);
}

std::optional<std::string> VLTUserProfile::ifv() const {
    std::lock_guard lock(mutex_);
    return ifv_;
}

void VLTUserProfile::setIfv(std::optional<std::string> ifv) {
    std::lock_guard lock(mutex_);
    ifv_ = std::move(ifv);
}

std::shared_ptr<VLTSession> VLTUserProfile::session() const {
    std::lock_guard lock(mutex_);
    return session_;
}

void VLTUserProfile::setSession(std::shared_ptr<VLTSession> session) {
    // old is declared before the guard, so it is destroyed after the lock is released, and the
    // previous session is let go outside the mutex.
    std::shared_ptr<VLTSession> old;
    std::lock_guard lock(mutex_);
    old = std::exchange(session_, std::move(session));
}

bool VLTUserProfile::isSessionRegistered() const {
    auto s = session();
    return s && s->sessionKey().has_value();
}

Json VLTUserProfile::toDictionary() const {
    Json out = Json::object();
    std::optional<std::string> adId, ifv;
    std::shared_ptr<VLTSession> session;
    {
        std::lock_guard lock(mutex_);
        adId = adId_;
        ifv = ifv_;
        session = session_;
    }
    if (userId_) out["user_id"] = *userId_;
    if (adId) out["ad_id"] = *adId;
    if (ifv) out["ifv"] = *ifv;
    if (birthYear_ != 0) out["birth_year"] = birthYear_;
    // Gender is always written: any value besides male or female, such as 7, writes "".
    out["gender"] = gender_ == VLTGenderMale ? "M" : gender_ == VLTGenderFemale ? "F" : "";
    if (session && session->sessionKey()) out.update(session->toDictionary());
    return out;
}

}  // namespace velotra
