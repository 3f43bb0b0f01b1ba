#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Launcher/VLTLauncher.h>
#include <velotra/core/VLTConfig.h>
#include <velotra/core/VLTUserPreference.h>

// Session and points
#include <velotra/core/BridgePoint/VLTBridgePointConfig.h>
#include <velotra/core/Lib/Point/VLTPointConfig.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/platform/Foundation/Error.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace velotra::testing {
class VelotraTestAccess;
}

namespace velotra {

namespace platform {
class ViewController;
}

/// The host's entry point into the kit. One shared instance lives for the
/// process; it holds the configuration, the user preference and the launcher.
///
/// Each of the three may be replaced from any thread at any time; readers get
/// the value current at that moment (a shared_ptr they may keep).
class VELOTRA_EXPORT Velotra {
public:
    /// The one facade, created on first use with a preference of autoplay type 0
    /// and a VLTDefaultLauncher.
    static std::shared_ptr<Velotra> sharedInstance();

    /// `initializeWithConfig:`: stores the configuration and opens (or closes)
    /// the logging gate as its `logging` says. A null configuration closes the
    /// gate. Call it before anything reaches the kit's provider: the provider
    /// reads the app-group id once, when it is created.
    static void initializeWithConfig(std::shared_ptr<VLTConfig> config);

    /// `setUserPreference:`: stores it; null is stored as null.
    static void setUserPreference(std::shared_ptr<VLTUserPreference> preference);

    /// `setLauncher:`: stores it; null stores a new VLTDefaultLauncher instead.
    static void setLauncher(std::shared_ptr<VLTLauncher> launcher);

    /// Null until initializeWithConfig.
    std::shared_ptr<VLTConfig> config() const;
    /// May be null when the host set none.
    std::shared_ptr<VLTUserPreference> userPreference() const;
    /// Never null.
    std::shared_ptr<VLTLauncher> launcher() const;

    /// The preference's autoplay type, 0 with no preference set.
    VLTAutoPlayType autoplayType() const;

    // --- Session and points (bodies in VelotraSession.cpp) -------------------

    /// `setUserProfile:`: setUserProfile(profile, false).
    static void setUserProfile(std::shared_ptr<VLTUserProfile> profile);

    /// `setUserProfile:shouldShowAppTrackingTransparencyDialog:`: the profile
    /// road. With the flag set and the tracking authorisation not yet
    /// determined, the tracking prompt is shown first and the road continues
    /// on the main queue once it is answered (whatever the answer), unless a
    /// later setUserProfile was made meanwhile; otherwise it runs at once on
    /// the caller's thread. The profile (null included)
    /// becomes the auth manager's; a profile without a session is registered
    /// (device, login, token; VLTSessionRegisteredNotification when done), a
    /// null profile or one that already holds a session logs out (the stored
    /// token is removed). After a registration, with an app-group id and
    /// `enableWidget` on, the profile is archived for widgets in the app
    /// group's suite under "velotra_widget_user_profile"; a null profile
    /// removes that archive (a profile that holds a session leaves it). A failure is logged
    /// ("Failed to register user profile"); the host hears nothing else.
    static void setUserProfile(std::shared_ptr<VLTUserProfile> profile,
                               bool shouldShowAppTrackingTransparencyDialog);

    /// `userProfile`: the auth manager's current profile; null before the
    /// first setUserProfile.
    std::shared_ptr<VLTUserProfile> userProfile() const;

    /// `getCurrentPointOnSuccess:onFailure:`: the user's point balance from the
    /// point service, a 64-bit value; a reply without an amount is a failure.
    /// Callbacks run on the main queue; a missing one is not called.
    void getCurrentPoint(std::function<void(std::int64_t point)> onSuccess,
                         std::function<void(const platform::Error& error)> onFailure);

    /// `getPointConfigOnSuccess:onFailure:`: the app's redemption settings from
    /// the point service. Callbacks run on the main queue; a missing one is not called.
    void getPointConfig(std::function<void(const VLTPointConfig& config)> onSuccess,
                        std::function<void(const platform::Error& error)> onFailure);

    /// The widget profile archive's key in the app group's suite.
    static constexpr const char* kWidgetUserProfileKey = "velotra_widget_user_profile";

    // --- end of session and points ------------------------------------------

    // --- Screens (bodies in VelotraScreens.cpp) --------------------------------

    /// `showCurrentPointDialogOnViewController:`: the points dialog with its
    /// defaults (see the overload). Main thread only.
    void showCurrentPointDialog(const std::shared_ptr<platform::ViewController>& viewController);

    /// `showCurrentPointDialogOnViewController:config:`: presents the points
    /// dialog on `viewController`, animated: the balance against the app's
    /// minimum redeem amount as a grid of gift icons and the points still
    /// needed. A null `config` keeps every default. Nothing happens without a
    /// view controller. Main thread only.
    void showCurrentPointDialog(const std::shared_ptr<platform::ViewController>& viewController,
                                const std::shared_ptr<VLTBridgePointConfig>& config);

    /// `showInquiryPageOnViewController:`: opens the customer-support page for
    /// the current user and device in the system browser. The view controller
    /// is not used. Main thread only.
    static void showInquiryPage(const std::shared_ptr<platform::ViewController>& viewController);

    // --- end of screens --------------------------------------------------------

    Velotra(const Velotra&) = delete;
    Velotra& operator=(const Velotra&) = delete;

private:
    friend class testing::VelotraTestAccess;
    Velotra();

    mutable std::mutex mutex_;
    std::shared_ptr<VLTConfig> config_;
    std::shared_ptr<VLTUserPreference> userPreference_;
    std::shared_ptr<VLTLauncher> launcher_;
};

}  // namespace velotra
