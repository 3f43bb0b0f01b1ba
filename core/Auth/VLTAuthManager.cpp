#include <velotra/core/Auth/VLTAuthManager.h>

#include <velotra/core/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <chrono>
#include <condition_variable>

namespace velotra {

VLTAuthManager::VLTAuthManager(std::shared_ptr<VLTAuthRequestProtocol> authRequest,
                               std::shared_ptr<MivoAuthUseCase> authUseCase)
    : authRequest_(std::move(authRequest)), authUseCase_(std::move(authUseCase)) {}

std::shared_ptr<VLTAuthManager> VLTAuthManager::create(std::shared_ptr<VLTAuthRequestProtocol> authRequest,
                                                       std::shared_ptr<MivoAuthUseCase> authUseCase) {
    return std::shared_ptr<VLTAuthManager>(new VLTAuthManager(std::move(authRequest), std::move(authUseCase)));
}

std::shared_ptr<VLTUserProfile> VLTAuthManager::userProfile() const {
    std::lock_guard lock(mutex_);
    return userProfile_;
}

void VLTAuthManager::setUserProfile(std::shared_ptr<VLTUserProfile> profile) {
    std::shared_ptr<VLTUserProfile> old;
    std::lock_guard lock(mutex_);
    old = std::exchange(userProfile_, std::move(profile));
}

bool VLTAuthManager::isCurrent(const std::shared_ptr<VLTUserProfile>& profile) const {
    std::lock_guard lock(mutex_);
    return userProfile_ == profile;
}

void VLTAuthManager::registerUserProfile(SuccessHandler onSuccess, FailureHandler onFailure) {
    auto profile = userProfile();
    if (!profile) {
        VLTLog("Failed to register user profile. UserProfile is nil.");
        return;
    }
    if (!authRequest_) {
        VLTLog("Failed to register user profile. No auth request.");
        if (onFailure) onFailure(VLTError(VLTErrorCodeUnknown));
        return;
    }
    std::weak_ptr<VLTAuthManager> weak = weak_from_this();
    authRequest_->registerUserProfile(
        profile,
        [weak, profile, onSuccess, onFailure](std::shared_ptr<VLTSession> session) {
            auto self = weak.lock();
            if (!self) return;
            self->onSession(profile, std::move(session), onSuccess, onFailure);
        },
        [weak, profile, onFailure](const VLTError& error) {
            auto self = weak.lock();
            if (!self) return;
            if (!self->isCurrent(profile)) {
                VLTLog("Registration reply dropped: the user profile was replaced");
                return;
            }
            if (onFailure) onFailure(error);
        });
}

void VLTAuthManager::onSession(const std::shared_ptr<VLTUserProfile>& profile, std::shared_ptr<VLTSession> session,
                               SuccessHandler onSuccess, FailureHandler onFailure) {
    if (!isCurrent(profile)) {
        VLTLog("Registration reply dropped: the user profile was replaced");
        return;
    }
    profile->setSession(std::move(session));

    std::optional<std::string> appId;
    if (auto config = Velotra::sharedInstance()->config()) appId = config->appId();
    MivoAccount account(std::move(appId), profile->userId(), profile->adId(), profile->ifv());

    if (!authUseCase_) {
        if (onFailure) onFailure(VLTError(VLTErrorCodeUnknown));
        return;
    }
    std::weak_ptr<VLTAuthManager> weak = weak_from_this();
    auto stillCurrent = [weak, profile] {
        auto self = weak.lock();
        return self && self->isCurrent(profile);
    };
    authUseCase_->login(account, stillCurrent)
        .subscribe(
            [weak, profile, onSuccess](const std::string&) {
                auto self = weak.lock();
                if (!self) return;
                platform::NotificationCenter::defaultCenter().post(VLTSessionRegisteredNotification, self);
                if (onSuccess) onSuccess(profile);
            },
            [weak, onFailure](const platform::Error& error) {
                auto self = weak.lock();
                if (!self) return;
                if (error.domain == MivoAuthRepository::kErrorDomain &&
                    error.code == MivoAuthRepository::kDroppedErrorCode) {
                    VLTLog("Login reply dropped: the user profile was replaced");
                    return;
                }
                if (onFailure) onFailure(VLTError::errorWithRawError(error, 0));
            });
}

void VLTAuthManager::unregisterUserProfile() {
    if (!authUseCase_) {
        VLTLog("logout failed");
        return;
    }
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
    auto outcome = std::make_shared<Outcome>();
    auto finish = [outcome](std::optional<std::string> token) {
        std::lock_guard lock(outcome->mutex);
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
    if (!done) {
        subscription.dispose();
        return std::nullopt;
    }
    std::lock_guard lock(outcome->mutex);
    return outcome->token;
}

}  // namespace velotra
