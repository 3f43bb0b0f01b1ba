/*
 * Reads the profile that the host app archived in an app group's shared suite and makes it this
 * process's current profile. userProfile fetches the data, decodes it into a dictionary and builds
 * the profile from it. login picks its path by whether that profile already holds a session.
 * isLoggedIn looks only at the kit's current profile, not at the store.
 */
#include <velotra/widget/VLTWidget.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Archive.h>
#include <velotra/platform/Services/KeyValueStore.h>

#include <exception>

namespace velotra {

std::shared_ptr<VLTUserProfile> VLTWidget::userProfile(const std::string& appGroupId) const {
    try {
        // Any exception from the store, the decoder or fromDictionary reaches the catch below, so
        // an unreadable archive yields null instead of propagating.
        auto archive = platform::KeyValueStore::suite(appGroupId)->data(Velotra::kWidgetUserProfileKey);
        if (!archive) return nullptr;
        std::string reason;
        auto dictionary = platform::Archive::decode(*archive, &reason);
        if (!dictionary) {
            VLTLog("The stored user profile cannot be read: " + reason);
            return nullptr;
        }
        return VLTUserProfile::fromDictionary(*dictionary);
    } catch (const std::exception& e) {
        VLTLog(std::string("The stored user profile cannot be read: ") + e.what());
        return nullptr;
    }
}

void VLTWidget::login(const std::string& appGroupId) const {
    auto profile = userProfile(appGroupId);
    if (!profile) {
        VLTLog("Widget login: no user profile stored for the app group");
        return;
    }
    // Without a session, the facade is needed: it registers the profile with the server.
    if (!profile->isSessionRegistered()) {
        Velotra::setUserProfile(std::move(profile));
        return;
    }
    try {
        // Through the facade, a profile that holds a session would log out and
        // remove the host app's token from the shared store.
        VelotraInternal::sharedInstance()->adoptUserProfile(std::move(profile));
    } catch (const std::exception& e) {
        VLTLog(std::string("Widget login failed: ") + e.what());
    }
}

bool VLTWidget::isLoggedIn() const {
    auto profile = Velotra::sharedInstance()->userProfile();
    return profile && profile->isSessionRegistered();
}

}  // namespace velotra
