/*
 * Runs the feed's tracking-permission flow on top of the platform tracking-authorization service.
 * A banner tap either shows the system prompt, when the status is undecided, or opens a landing
 * page, when it is denied. A granted prompt hops to the main run loop and registers the current
 * user again. The delegate is told once the session-registered notice arrives and the observation
 * has been dropped. Every callback holds the object weakly, so a flow that is released part-way
 * simply stops.
 */
#include <velotra/feed/ViewController/VLTFeedAppTrackingTransparency.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Bundles.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/TrackingAuthorization.h>
#include <velotra/platform/UI/Application.h>

namespace velotra {

using platform::TrackingAuthorizationStatus;

std::shared_ptr<VLTFeedAppTrackingTransparency> VLTFeedAppTrackingTransparency::create() {
    return std::make_shared<VLTFeedAppTrackingTransparency>();
}

bool VLTFeedAppTrackingTransparency::isNeededAuthorization() const {
    auto status = platform::Services::trackingAuthorization()->status();
    return status == TrackingAuthorizationStatus::NotDetermined || status == TrackingAuthorizationStatus::Denied;
}

void VLTFeedAppTrackingTransparency::requestAppTrackingTransparencyPermissionIfNeeded() {
    auto authorization = platform::Services::trackingAuthorization();
    // Only an undecided status prompts. Any other status returns without touching the session or
    // the delegate.
    if (authorization->status() != TrackingAuthorizationStatus::NotDetermined) return;
    std::weak_ptr<VLTFeedAppTrackingTransparency> weak = shared_from_this();
    authorization->requestAuthorization([weak](TrackingAuthorizationStatus answer) {
        // A refusal, or any answer other than Authorized, ends the flow here, and the delegate
        // hears nothing.
        if (answer != TrackingAuthorizationStatus::Authorized) return;
        // The answer may come on another thread, so the session work is posted to the main run
        // loop. If the flow is gone by then, the weak lock fails and nothing runs.
        platform::RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->reissueSession();
        });
    });
}

void VLTFeedAppTrackingTransparency::requestAppTrackingTransparencyPermission() {
    switch (platform::Services::trackingAuthorization()->status()) {
        case TrackingAuthorizationStatus::NotDetermined:
            requestAppTrackingTransparencyPermissionIfNeeded();
            break;
        case TrackingAuthorizationStatus::Denied:
            // An address that does not parse opens nothing.
            if (auto url = platform::URL::parse(resolveLandingURL()))
                platform::Application::shared()->openURL(*url);
            break;
        default:
            break;
    }
}

std::string VLTFeedAppTrackingTransparency::resolveLandingURL() const {
    auto value = platform::Services::bundles()->mainBundle().infoValue(kLandingURLInfoKey);
    // A missing value and an empty one both fall through to the localized string.
    if (value && !value->empty()) return *value;
    return MivoResource::localizedString("mv_feed_att_banner_landing_url");
}

void VLTFeedAppTrackingTransparency::reissueSession() {
    auto current = Velotra::sharedInstance()->userProfile();
    // An empty user id counts as no user. The delegate is told at once and no observation is left
    // behind.
    if (!current || !current->userId() || current->userId()->empty()) {
        notifyDelegate();
        return;
    }
    std::weak_ptr<VLTFeedAppTrackingTransparency> weak = shared_from_this();
    // The observation is made before setUserProfile below, so a notice posted while the new
    // profile is being registered is already heard.
    sessionObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        VLTSessionRegisteredNotification, [weak](const platform::Notification&) {
            if (platform::RunLoop::isMainThread()) {
                if (auto self = weak.lock()) self->sessionRegistered();
                return;
            }
            platform::RunLoop::main().post([weak] {
                if (auto self = weak.lock()) self->sessionRegistered();
            });
        });
    // A new profile object with the same id, birth year and gender is set. Its registration is
    // what posts the notice that ends the flow.
    Velotra::setUserProfile(
        std::make_shared<VLTUserProfile>(current->userId(), current->birthYear(), current->gender()));
}

void VLTFeedAppTrackingTransparency::sessionRegistered() {
    if (!sessionObserver_) return;
    // std::exchange clears the member before the removal, so isObservingSession turns false and a
    // repeated call returns at the check above.
    auto observer = std::exchange(sessionObserver_, nullptr);
    observer->remove();
    notifyDelegate();
}

void VLTFeedAppTrackingTransparency::notifyDelegate() {
    if (auto delegate = delegate_.lock()) delegate->didReceivePermission();
}

}  // namespace velotra
