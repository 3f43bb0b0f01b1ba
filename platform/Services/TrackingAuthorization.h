#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <functional>
#include <mutex>

namespace velotra::platform {

enum class TrackingAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

/// The user's answer on tracking across apps, and the prompt that asks for it.
/// Installed through Services::trackingAuthorization(). Thread-safe.
///
/// Linux default: not determined until asked; there is no one to ask, so the
/// prompt answers Denied unless a host (or a test) sets another answer with
/// setPromptAnswer(). As on a phone, the prompt's answer becomes the status
/// only while the status is not determined; afterwards asking again answers the
/// status already given.
class VELOTRAPLATFORM_EXPORT TrackingAuthorization {
public:
    using Completion = std::function<void(TrackingAuthorizationStatus status)>;

    TrackingAuthorization() = default;
    virtual ~TrackingAuthorization() = default;
    TrackingAuthorization(const TrackingAuthorization&) = delete;
    TrackingAuthorization& operator=(const TrackingAuthorization&) = delete;

    virtual TrackingAuthorizationStatus status() const;
    void setStatus(TrackingAuthorizationStatus status);

    /// The answer the next prompt gives while the status is not determined.
    void setPromptAnswer(TrackingAuthorizationStatus answer);

    /// Asks (when not determined) and calls `completion` with the status, on a
    /// background thread (BackgroundQueue::shared()), never inside this call;
    /// only while the system refuses every worker thread does that queue run
    /// it on the main thread instead. An empty completion is allowed.
    virtual void requestAuthorization(Completion completion);

private:
    mutable std::mutex mutex_;
    TrackingAuthorizationStatus status_ = TrackingAuthorizationStatus::NotDetermined;
    TrackingAuthorizationStatus answer_ = TrackingAuthorizationStatus::Denied;
};

}  // namespace velotra::platform
