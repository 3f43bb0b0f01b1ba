#pragma once

#include <velotra/VelotraWidgetExport.h>

#include <velotra/core/Models/VLTUserProfile.h>

#include <memory>
#include <string>

namespace velotra {

/// Gives a host's widget (a process of its own) the user profile that the host
/// app registered. After a registration the host app's kit archives the
/// profile in the app group's shared suite under "velotra_widget_user_profile"
/// (when widgets are enabled); this reads it back. Keeps nothing: every call
/// reads the store anew. Call it on the widget's main thread.
class VELOTRAWIDGET_EXPORT VLTWidget {
public:
    VLTWidget() = default;

    /// `userProfileWithAppGroup:`: the profile stored in the suite named
    /// `appGroupId`, or null when nothing is stored there, the stored value is
    /// not data, or it is not a readable archive of a profile dictionary.
    std::shared_ptr<VLTUserProfile> userProfile(const std::string& appGroupId) const;

    /// `loginWithAppGroup:`: makes the stored profile the kit's current profile
    /// in this process; does nothing when there is none. A registered profile
    /// (one that holds a session key) is adopted as it is: nothing is logged
    /// out, so the host app's auth token stays in the shared store. A profile
    /// without a session goes through Velotra::setUserProfile and is registered.
    void login(const std::string& appGroupId) const;

    /// `isLoggedIn`: whether the kit's current profile exists and holds a
    /// registered session.
    bool isLoggedIn() const;
};

}  // namespace velotra
