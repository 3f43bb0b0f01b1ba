/*
 * Keeps the tracking status and the prompt's answer behind one mutex; requestAuthorization settles
 * the status under the lock, then posts the completion to BackgroundQueue outside it.
 */
#include <velotra/platform/Services/TrackingAuthorization.h>

#include <velotra/platform/RunLoop/BackgroundQueue.h>

namespace velotra::platform {

TrackingAuthorizationStatus TrackingAuthorization::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void TrackingAuthorization::setStatus(TrackingAuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void TrackingAuthorization::setPromptAnswer(TrackingAuthorizationStatus answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void TrackingAuthorization::requestAuthorization(Completion completion) {
    TrackingAuthorizationStatus result;
    {
        std::lock_guard lock(mutex_);
        // NotDetermined with answer Authorized becomes Authorized; later prompts keep Authorized
        // even after setPromptAnswer(Denied).
        if (status_ == TrackingAuthorizationStatus::NotDetermined) status_ = answer_;
        result = status_;
    }
    if (!completion) return;
    // The completion gets the status copied under the lock, even if setStatus runs first.
    BackgroundQueue::shared().post([completion = std::move(completion), result] { completion(result); });
}

}  // namespace velotra::platform
