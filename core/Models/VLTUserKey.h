#pragma once

#include <velotra/core/Models/VLTUserProfile.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// Whom a request, a claim or a loaded ad belongs to: a signed-in user, known
/// by the user id of the profile (two profile objects of one user id are one
/// user; a profile without a user id is a user of its own kind), or nobody
/// (signed out). A reply compares the key taken when its request went out with
/// the key of the profile current when it arrives: a different key means the
/// user switched or signed out meanwhile. A value type; any thread.
class VLTUserKey {
public:
    /// Signed out.
    VLTUserKey() = default;

    /// The key of `profile`; signed out for null.
    static VLTUserKey of(const std::shared_ptr<VLTUserProfile>& profile) {
        VLTUserKey key;
        if (profile) {
            key.signedIn_ = true;
            key.userId_ = profile->userId();
        }
        return key;
    }

    bool isSignedIn() const { return signedIn_; }
    const std::optional<std::string>& userId() const { return userId_; }

    /// Text for logs and keys: "-" signed out, "?" a profile without a user
    /// id, else "u:" and the user id.
    std::string text() const {
        if (!signedIn_) return "-";
        return userId_ ? "u:" + *userId_ : "?";
    }

    friend bool operator==(const VLTUserKey&, const VLTUserKey&) = default;

private:
    bool signedIn_ = false;
    std::optional<std::string> userId_;
};

}  // namespace velotra
