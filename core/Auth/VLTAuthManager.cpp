/*
 * Runs one registration at a time for the current user profile. registerUserProfile records a
 * Registration under mutex_, clears the stored token and sends the device registration. onSession
 * then logs in through authUseCase_; on success it attaches the session, posts the notification
 * and calls the queued success handlers. registration_ is the shared state: setUserProfile clears
 * it when the profile changes, and every reply checks it through isLive or end, so replies for a
 * replaced profile are dropped. Callbacks hold a weak pointer, so replies that arrive after the
 * manager is gone do nothing.
 */
#include <velotra/core/Auth/VLTAuthManager.h>

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <chrono>
#include <condition_variable>

namespace velotra {

VLTAuthManager::VLTAuthManager(std::shared_ptr<VLTAuthRequestProtocol> authRequest,
                               std::shared_ptr<MivoAuthUseCase> authUseCase, VLTHostFacts hostFacts)
    : authRequest_(std::move(authRequest)), authUseCase_(std::move(authUseCase)), hostFacts_(std::move(hostFacts)) {}

std::shared_ptr<VLTAuthManager> VLTAuthManager::create(std::shared_ptr<VLTAuthRequestProtocol> authRequest,
                                                       std::shared_ptr<MivoAuthUseCase> authUseCase,
                                                       VLTHostFacts hostFacts) {
    // The constructor is private, so make_shared cannot reach it. A shared_ptr owner is required
    // because the registration road calls weak_from_this.
    return std::shared_ptr<VLTAuthManager>(
        new VLTAuthManager(std::move(authRequest), std::move(authUseCase), std::move(hostFacts)));
}

std::shared_ptr<VLTUserProfile> VLTAuthManager::userProfile() const {
    std::lock_guard lock(mutex_);
    return userProfile_;
}

void VLTAuthManager::setUserProfile(std::shared_ptr<VLTUserProfile> profile) {
    // old and abandoned are declared before the lock so they are destroyed after it is released.
    // The previous profile and the abandoned registration, with its handlers, are therefore
    // released outside mutex_.
    std::shared_ptr<VLTUserProfile> old;
    std::shared_ptr<Registration> abandoned;
    std::lock_guard lock(mutex_);
    // The comparison is by pointer, so setting the same profile object again keeps its
    // registration running.
    if (profile != userProfile_) abandoned = std::exchange(registration_, nullptr);
    old = std::exchange(userProfile_, std::move(profile));
}

bool VLTAuthManager::isLive(const std::shared_ptr<Registration>& registration) const {
    std::lock_guard lock(mutex_);
    return registration_ == registration;
}

bool VLTAuthManager::end(const std::shared_ptr<Registration>& registration) {
    std::lock_guard lock(mutex_);
    // The check and the clear happen under one lock, so exactly one caller ends a given
    // registration; every later call returns false.
    if (registration_ != registration) return false;
    registration_ = nullptr;
    return true;
}

void VLTAuthManager::dropStoredToken() {
    if (!authUseCase_) return;
    // A failed removal is only logged and does not stop the registration.
    authUseCase_->logout().subscribeCompletion(
        [](const platform::Error&) { VLTLog("Failed to remove the stored token before a registration"); }, [] {});
}

void VLTAuthManager::registerUserProfile(SuccessHandler onSuccess, FailureHandler onFailure) {
    // A snapshot: the rest of the road uses this profile even if setUserProfile replaces it
    // meanwhile; its replies are then dropped.
    auto profile = userProfile();
    if (!profile) {
        VLTLog("Failed to register user profile. UserProfile is nil.");
        // Neither callback is called.
        return;
    }
    std::shared_ptr<Registration> registration;
    {
        std::lock_guard lock(mutex_);
        // Matching is by object identity, so a different profile object for the same user starts a
        // new registration. Replacing registration_ makes the older one's replies drop without
        // calling its handlers.
        if (registration_ && registration_->profile == profile) {
            // That very profile is being registered: wait for its outcome.
            if (onSuccess) registration_->onSuccess.push_back(std::move(onSuccess));
            if (onFailure) registration_->onFailure.push_back(std::move(onFailure));
            return;
        }
        registration = std::make_shared<Registration>();
        registration->profile = profile;
        if (onSuccess) registration->onSuccess.push_back(std::move(onSuccess));
        if (onFailure) registration->onFailure.push_back(std::move(onFailure));
        registration_ = registration;
    }
    // Whatever is sent from here on goes out without an earlier user's token.
    dropStoredToken();
    if (!authRequest_) {
        VLTLog("Failed to register user profile. No auth request.");
        // Goes through fail like any reply, so onFailure fires only while this registration is
        // still current.
        fail(registration, VLTError(VLTErrorCodeUnknown));
        return;
    }
    // Weak, so a pending request does not keep the manager alive.
    std::weak_ptr<VLTAuthManager> weak = weak_from_this();
    authRequest_->registerUserProfile(
        profile,
        [weak, registration](std::shared_ptr<VLTSession> session) {
            if (auto self = weak.lock()) self->onSession(registration, std::move(session));
        },
        [weak, registration](const VLTError& error) {
            if (auto self = weak.lock()) self->fail(registration, error);
        });
}

void VLTAuthManager::fail(const std::shared_ptr<Registration>& registration, const VLTError& error) {
    // Ending first means the handlers run at most once per registration, and only for the current
    // one.
    if (!end(registration)) {
        VLTLog("Registration reply dropped: the user profile was replaced");
        return;
    }
    // Handlers run after end has released mutex_, so they may call back into the manager.
    for (const auto& onFailure : registration->onFailure) onFailure(error);
}

void VLTAuthManager::onSession(const std::shared_ptr<Registration>& registration,
                               std::shared_ptr<VLTSession> session) {
    // isLive and not end: the registration must stay current through the login that follows.
    if (!isLive(registration)) {
        VLTLog("Registration reply dropped: the user profile was replaced");
        return;
    }
    // Without a session key no login is attempted and the failure carries VLTErrorCodeUnknown.
    if (!session || !session->sessionKey()) {
        VLTLog("Failed to create session");
        fail(registration, VLTError(VLTErrorCodeUnknown));
        return;
    }
    if (!authUseCase_) {
        fail(registration, VLTError(VLTErrorCodeUnknown));
        return;
    }
    const auto& profile = registration->profile;
    // The app id is read from hostFacts_ now, so a configuration changed after the manager was
    // made still applies.
    MivoAccount account(hostFacts_.appId(), profile->userId(), profile->adId(), profile->ifv());

    std::weak_ptr<VLTAuthManager> weak = weak_from_this();
    // True only while the manager exists and this registration is still the current one; it is
    // handed to login.
    auto stillLive = [weak, registration] {
        auto self = weak.lock();
        return self && self->isLive(registration);
    };
    authUseCase_->login(account, stillLive)
        .subscribe(
            [weak, registration, session](const std::string&) {
                auto self = weak.lock();
                // end here stops a success that arrives after a replacement from attaching the
                // session or calling anyone.
                if (!self || !self->end(registration)) return;
                // Registered only now that its token is stored.
                registration->profile->setSession(session);
                platform::NotificationCenter::defaultCenter().post(VLTSessionRegisteredNotification, self);
                for (const auto& onSuccess : registration->onSuccess) onSuccess(registration->profile);
            },
            [weak, registration](const platform::Error& error) {
                auto self = weak.lock();
                if (!self) return;
                // This domain and code mark a login the use case dropped; it is only logged, and
                // neither callback runs.
                if (error.domain == MivoAuthRepository::kErrorDomain &&
                    error.code == MivoAuthRepository::kDroppedErrorCode) {
                    VLTLog("Login reply dropped: the user profile was replaced");
                    return;
                }
                // Any other login error becomes a VLTError through errorWithRawError with 0.
                self->fail(registration, VLTError::errorWithRawError(error, 0));
            });
}

void VLTAuthManager::unregisterUserProfile() {
    if (!authUseCase_) {
        VLTLog("logout failed");
        return;
    }
    // Only the outcome is logged; the profile and its session are not touched.
    authUseCase_->logout().subscribeCompletion([](const platform::Error&) { VLTLog("logout failed"); },
                                               [] { VLTLog("logout"); });
}

std::optional<std::string> VLTAuthManager::getAuthToken() const {
    if (!authUseCase_) return std::nullopt;
    auto signal = authUseCase_->getToken();
    // The local source answers at once; the wait is bounded all the same so
    // that a header read can never hang a request.
    struct Outcome {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        std::optional<std::string> token;
    };
    // Shared, so a callback arriving after the wait has timed out writes into live memory instead
    // of a finished stack frame.
    auto outcome = std::make_shared<Outcome>();
    auto finish = [outcome](std::optional<std::string> token) {
        std::lock_guard lock(outcome->mutex);
        // The first of value, error or completion wins. A token followed by completion keeps the
        // token.
        if (outcome->done) return;
        outcome->done = true;
        outcome->token = std::move(token);
        outcome->cv.notify_all();
    };
    auto subscription = signal.subscribe([finish](const std::string& token) { finish(token); },
                                         [finish](const platform::Error&) { finish(std::nullopt); },
                                         [finish] { finish(std::nullopt); });
    const auto isDone = [&] {
        std::lock_guard lock(outcome->mutex);
        return outcome->done;
    };
    // On the main thread the loop runs meanwhile: whatever the source waits
    // for arrives through it.
    const bool done = isDone() ? true
                      : platform::RunLoop::isMainThread()
                          ? platform::RunLoop::main().runUntil(isDone, std::chrono::seconds(1))
                          : [&] {
                                std::unique_lock lock(outcome->mutex);
                                return outcome->cv.wait_for(lock, std::chrono::seconds(1),
                                                            [&] { return outcome->done; });
                            }();
    // On time-out the subscription is disposed, and nil is returned without telling a missing
    // token apart from a slow one.
    if (!done) {
        subscription.dispose();
        return std::nullopt;
    }
    // Read under the lock because finish may write from another thread.
    std::lock_guard lock(outcome->mutex);
    return outcome->token;
}

}  // namespace velotra
