/*
 * Turns a landing observer's states into one completable. A return starts the check-status use
 * case on the URL, and its outcome settles the result; an observing failure fails it. A completion
 * that saw neither a return nor NotLeft fails it with kNoReturnCode. A shared Seen record carries
 * what the value callback saw over to the completion.
 */
#include <velotra/Libraries/MivoConversionTracker/MivoConversionTracker.h>

#include <velotra/Libraries/MivoLandingObserver/MivoLandingObserver.h>

namespace velotra {

MivoConversionTracker::MivoConversionTracker(std::shared_ptr<MivoCheckStatusUseCase> useCase)
    : useCase_(useCase ? std::move(useCase) : std::make_shared<MivoCheckStatusUseCase>(nullptr)) {}

platform::Completable MivoConversionTracker::checkConversion(const std::optional<std::string>& url,
                                                             const std::shared_ptr<platform::View>& view) const {
    platform::Completable result;
    auto observer = MivoLandingObserver::make(view);
    observer->setIsOnStayingTimer(false);  // no Away states
    // The lambdas capture the use case rather than this, so they do not depend on the tracker
    // outliving the check.
    auto useCase = useCase_;
    // What observing saw: whether it ended without a departure, or with a return.
    struct Seen {
        bool notLeft = false;
        bool returned = false;
    };
    auto seen = std::make_shared<Seen>();
    observer->observe().subscribe(
        [result, useCase, url, seen](const MivoLandingObserverState& state) {
            if (state == MivoLandingObserverState::NotLeft) seen->notLeft = true;
            if (state != MivoLandingObserverState::Returned) return;
            seen->returned = true;
            if (!url) {
                platform::Error error(kErrorDomain, kInvalidUrlCode, kInvalidUrlMessage);
                error.userInfo["message"] = std::string(kInvalidUrlMessage);
                result.fail(std::move(error));
                return;
            }
            // Completes the result when the use case completes; otherwise fails it with the use
            // case's error.
            useCase->execute(*url).subscribeCompletion([result](const platform::Error& e) { result.fail(e); },
                                                       [result] { result.complete(); });
        },
        [result](const platform::Error& error) { result.fail(error); },
        [result, seen] {
            // Never left within the window: nothing to check, as before. Gave
            // up while away: the check ends as a failure.
            if (seen->notLeft || seen->returned) return;
            platform::Error error(kErrorDomain, kNoReturnCode, "The user did not come back");
            error.userInfo["message"] = std::string("NO RETURN");
            result.fail(std::move(error));
        });
    return result;
}

}  // namespace velotra
