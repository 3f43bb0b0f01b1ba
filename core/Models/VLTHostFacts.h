#pragma once

// The facts about the host's user and configuration that the kit's objects
// read: the current user profile, the configured app id and the address of the
// inquiry page that configuration selects.
//
// An object that reads them is handed a VLTHostFacts when it is made, by the
// composition root that makes it (core/DependencyInjection and the facade, which
// hold the profile and the configuration), and asks it at the moment it uses a
// fact, never earlier: a profile set between two loads is the one the second
// load sends. So the object reads nothing of the layers above it. Each getter
// answers for the state at the call, on the caller's thread (the composition
// root's getters are thread-safe); an empty getter answers none. A copy costs
// three function copies and shares the getters' state.

#include <velotra/core/Models/VLTUserProfile.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace velotra {

class VLTHostFacts {
public:
    using UserProfileGetter = std::function<std::shared_ptr<VLTUserProfile>()>;
    using TextGetter = std::function<std::optional<std::string>()>;

    /// Knows nothing: no profile, no app id, no inquiry page.
    VLTHostFacts() = default;
    VLTHostFacts(UserProfileGetter userProfile, TextGetter appId, TextGetter inquiryPageUrl)
        : userProfile_(std::move(userProfile)), appId_(std::move(appId)), inquiryPageUrl_(std::move(inquiryPageUrl)) {}

    /// The current user profile; null before the host sets one.
    std::shared_ptr<VLTUserProfile> userProfile() const { return userProfile_ ? userProfile_() : nullptr; }
    /// Whether these facts can tell who is signed in (made with a profile getter).
    bool knowsUserProfile() const { return static_cast<bool>(userProfile_); }
    /// The current configuration's app id; nil while the host has configured nothing.
    std::optional<std::string> appId() const { return appId_ ? appId_() : std::nullopt; }
    /// The inquiry page the current configuration selects, without a query.
    std::optional<std::string> inquiryPageUrl() const { return inquiryPageUrl_ ? inquiryPageUrl_() : std::nullopt; }

private:
    UserProfileGetter userProfile_;
    TextGetter appId_;
    TextGetter inquiryPageUrl_;
};

}  // namespace velotra
