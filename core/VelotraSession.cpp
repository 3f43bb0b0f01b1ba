// The facade's user-profile road and point queries.
#include <velotra/core/Velotra.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Foundation/Archive.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/TrackingAuthorization.h>

#include <atomic>
#include <cstdint>
#include <exception>

namespace velotra {

namespace {

// Archives the registered profile for the host's widgets when the host enabled
// them and named an app group.
void archiveForWidgets(const std::shared_ptr<VLTUserProfile>& profile) {
    auto config = Velotra::sharedInstance()->config();
    // Nothing is written without a configuration, a profile and the widget switch on. The
    // app-group id is checked next and read once into a copy.
    if (!config || !profile || !config->enableWidget()) return;
    auto appGroupId = config->appGroupId();
    if (!appGroupId) return;
    std::string reason;
    // The profile is stored as its dictionary. On failure the archive is empty and reason says
    // why, which is only logged.
    auto archive = platform::Archive::encode(profile->toDictionary(), &reason);
    if (!archive) {
        VLTLog("Failed to archive the user profile for widgets: " + reason);
        return;
    }
    auto store = platform::KeyValueStore::suite(*appGroupId);
    // A failed write leaves the registration counted as done; only a log line records it.
    if (!store->set(Velotra::kWidgetUserProfileKey, std::move(*archive)))
        VLTLog("Failed to store the user profile for widgets");
}

// Signing out (no profile) removes the widget's archive, so that a widget does
// not go on as the user who signed out.
void removeWidgetArchive() {
    // Unlike archiving, removal does not look at enableWidget: any archive stored in the app
    // group's suite is removed.
    auto config = Velotra::sharedInstance()->config();
    if (!config) return;
    auto appGroupId = config->appGroupId();
    if (!appGroupId) return;
    if (!platform::KeyValueStore::suite(*appGroupId)->remove(Velotra::kWidgetUserProfileKey))
        VLTLog("Failed to remove the user profile stored for widgets");
}

void runProfileRoad(const std::shared_ptr<VLTUserProfile>& profile) {
    auto manager = VelotraInternal::sharedInstance()->authManager();
    // The manager takes the profile first, null included, so userProfile() reflects it before any
    // registration finishes.
    manager->setUserProfile(profile);
    // Only a non-null profile without a session registers. A null profile or one holding a session
    // logs out, and only the null one also drops the widget archive.
    if (profile && !profile->isSessionRegistered()) {
        manager->registerUserProfile(
            [](std::shared_ptr<VLTUserProfile> registered) {
                // The success callback runs later, outside runProfileRoadGuarded's try, so it
                // catches its own exceptions.
                try {
                    archiveForWidgets(registered);
                } catch (const std::exception& e) {
                    VLTLog(std::string("Failed to archive the user profile for widgets: ") + e.what());
                }
            },
            [](const VLTError&) { VLTLog("Failed to register user profile"); });
    } else {
        manager->unregisterUserProfile();
        if (!profile) removeWidgetArchive();
    }
}

void runProfileRoadGuarded(const std::shared_ptr<VLTUserProfile>& profile) {
    try {
        // Every exception ends in a log line and nothing reaches the host.
        runProfileRoad(profile);
    } catch (const std::exception& e) {
        VLTLog(std::string("Failed to register user profile: ") + e.what());
    } catch (...) {
        VLTLog("Failed to register user profile");
    }
}

// Counts setUserProfile calls, so that a road held up by the tracking prompt
// does not overwrite a profile the host set after it.
std::atomic<std::uint64_t> gProfileGeneration{0};

// The point use case, or nil (with the reason) when the kit cannot provide one.
std::shared_ptr<MivoPointUseCase> pointUseCase(std::string& reason) {
    // Provider lookups may throw; the exception's message becomes the reason.
    try {
        auto pointProvider = VelotraInternal::sharedInstance()->provider()->pointProvider();
        if (pointProvider) return pointProvider->getPointUseCase();
        reason = "no point provider";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return nullptr;
}

void failLater(std::function<void(const platform::Error& error)> onFailure, const std::string& reason) {
    VLTLog("Point query failed: " + reason);
    // The failure is posted to the main queue, so it arrives after the call returns, like the
    // service's replies. The callback is moved in and the reason copied.
    platform::RunLoop::main().post([onFailure = std::move(onFailure), reason] {
        if (onFailure) onFailure(platform::Error("Velotra", 0, reason));
    });
}

}  // namespace

void Velotra::setUserProfile(std::shared_ptr<VLTUserProfile> profile) {
    setUserProfile(std::move(profile), false);
}

void Velotra::setUserProfile(std::shared_ptr<VLTUserProfile> profile, bool shouldShowAppTrackingTransparencyDialog) {
    // Every call bumps the counter, including calls that run at once, and a road waiting for the
    // prompt compares its own number later. Example: a call gets 5 and waits, the next call makes
    // it 6, and the first call's posted task sees 5 ≠ 6 and returns.
    const std::uint64_t generation = ++gProfileGeneration;
    auto tracking = platform::Services::trackingAuthorization();
    // A missing tracking service, an unset flag or an already decided status runs the road on the
    // caller's thread.
    if (shouldShowAppTrackingTransparencyDialog && tracking &&
        tracking->status() == platform::TrackingAuthorizationStatus::NotDetermined) {
        // The prompt answers on another thread; the road goes on on the main queue,
        // unless the host has set another profile meanwhile.
        tracking->requestAuthorization([profile, generation](platform::TrackingAuthorizationStatus) {
            platform::RunLoop::main().post([profile, generation] {
                // The check runs on the main queue just before the road would run, so a profile
                // set after the prompt appeared wins.
                if (generation != gProfileGeneration.load()) {
                    VLTLog("A newer user profile was set while the tracking prompt was shown; this one is dropped");
                    return;
                }
                runProfileRoadGuarded(profile);
            });
        });
        return;
    }
    runProfileRoadGuarded(profile);
}

void VelotraInternal::adoptUserProfile(std::shared_ptr<VLTUserProfile> profile) {
    // Adopting also bumps the counter, so a road waiting on the prompt is dropped. It only hands
    // the profile to the auth manager, without registering or logging out, so a stored token
    // stays.
    ++gProfileGeneration;
    authManager()->setUserProfile(std::move(profile));
}

std::shared_ptr<VLTUserProfile> Velotra::userProfile() const {
    return VelotraInternal::hostFacts().userProfile();
}

void Velotra::getCurrentPoint(std::function<void(std::int64_t point)> onSuccess,
                              std::function<void(const platform::Error& error)> onFailure) {
    std::string reason;
    auto useCase = pointUseCase(reason);
    // failLater returns void, so its call can be the return expression.
    if (!useCase) return failLater(std::move(onFailure), reason);
    // Each callback is copied into its lambda and checked for null before it is called.
    useCase->getBalance().subscribe(
        [onSuccess](const std::int64_t& point) {
            if (onSuccess) onSuccess(point);
        },
        [onFailure](const platform::Error& error) {
            if (onFailure) onFailure(error);
        });
}

void Velotra::getPointConfig(std::function<void(const VLTPointConfig& config)> onSuccess,
                             std::function<void(const platform::Error& error)> onFailure) {
    std::string reason;
    auto useCase = pointUseCase(reason);
    if (!useCase) return failLater(std::move(onFailure), reason);
    useCase->getAppConfig().subscribe(
        [onSuccess](const MivoPointAppConfig& config) {
            // The service's app config is converted into the host's type before the callback sees
            // it.
            if (onSuccess) onSuccess(VLTPointConfig::transformFromMivoAppPointConfig(config));
        },
        [onFailure](const platform::Error& error) {
            if (onFailure) onFailure(error);
        });
}

}  // namespace velotra
