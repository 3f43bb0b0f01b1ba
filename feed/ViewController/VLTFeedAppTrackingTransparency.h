#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/RunLoop/NotificationCenter.h>

#include <memory>
#include <string>

namespace velotra {

/// Hears that the user allowed tracking and the session was registered
/// again. Called on the main thread.
class VELOTRAFEED_EXPORT VLTFeedAppTrackingTransparencyDelegate {
public:
    virtual ~VLTFeedAppTrackingTransparencyDelegate() = default;
    virtual void didReceivePermission() = 0;
};

/// The feed's tracking-permission flow: whether permission is still needed,
/// the system prompt, the page shown after a refusal and, once permission is
/// granted, registering the current user again (a new session and token).
///
/// Threads: made and used on the main thread. The prompt answers on a thread
/// of its own; its answer is taken back to the main queue before anything
/// else happens. The delegate (held weakly) hears didReceivePermission on the
/// main thread.
///
/// Lifetime: one per feed screen. It observes the session notice only
/// between a granted prompt and the next registration, through an
/// observation it owns: it ends with the object.
class VELOTRAFEED_EXPORT VLTFeedAppTrackingTransparency
    : public std::enable_shared_from_this<VLTFeedAppTrackingTransparency> {
public:
    /// The Info key of the page shown after a refusal.
    static constexpr const char* kLandingURLInfoKey = "KestradAppTrackingTransparencyLandingURL";

    static std::shared_ptr<VLTFeedAppTrackingTransparency> create();
    VLTFeedAppTrackingTransparency() = default;

    std::shared_ptr<VLTFeedAppTrackingTransparencyDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTFeedAppTrackingTransparencyDelegate>& delegate) { delegate_ = delegate; }

    /// `isNeededAuthorization` - the status is not determined or denied.
    bool isNeededAuthorization() const;
    /// `requestAppTrackingTransparencyPermissionIfNeeded` - not determined:
    /// the system prompt; allowed: reissueSession.
    void requestAppTrackingTransparencyPermissionIfNeeded();
    /// `requestAppTrackingTransparencyPermission` (the banner's tap) - not
    /// determined: as above; denied: opens resolveLandingURL(); otherwise nothing.
    void requestAppTrackingTransparencyPermission();
    /// `resolveLandingURL` - the main bundle's Info value for
    /// kLandingURLInfoKey when it is not empty, else the localized
    /// "mv_feed_att_banner_landing_url".
    std::string resolveLandingURL() const;
    /// `reissueSession` - registers the current user again (same user id,
    /// birth year and gender, no session); the delegate hears it once the
    /// session notice comes. Without a current user (no profile, or one
    /// without a user id) nothing is registered and the delegate hears at once.
    void reissueSession();
    /// `sessionRegistered:` - stops observing, then tells the delegate.
    void sessionRegistered();

    /// Whether the session notice is being observed.
    bool isObservingSession() const { return sessionObserver_ != nullptr; }

private:
    void notifyDelegate();

    std::weak_ptr<VLTFeedAppTrackingTransparencyDelegate> delegate_;
    platform::ObserverToken sessionObserver_;
};

}  // namespace velotra
