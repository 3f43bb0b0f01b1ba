/*
 * Subscribes to a landing observer for the view and turns its state stream into one number. It
 * answers 0 when the user never left or stayed away past kShortestStay, and 3 when they came back
 * sooner. The away counter and the subscription are shared by the callbacks, and settling sends
 * the value and disposes the subscription. An error or an early completion fails the result
 * instead.
 */
#include <velotra/Libraries/MivoLandingTransitionChecker/MivoLandingTransitionChecker.h>

#include <velotra/Libraries/MivoLandingObserver/MivoLandingObserver.h>

#include <cstdint>

namespace velotra {

platform::Signal<int> MivoLandingTransitionChecker::check(const std::shared_ptr<platform::View>& view) const {
    platform::Signal<int> result;
    auto observer = MivoLandingObserver::make(view);
    // Counts the Away ticks since the last Left; it is held on the heap so the copied subscriber
    // closure can update it.
    auto away = std::make_shared<std::int32_t>(0);
    auto subscription = std::make_shared<platform::Disposable>();
    // The observer's own timers keep it alive; the callbacks hold it weakly.
    std::weak_ptr<MivoLandingObserver> weak = observer;
    auto settle = [result, subscription](int value) {
        result.sendValue(value);
        subscription->dispose();
    };
    *subscription = observer->observe().subscribe(
        [weak, away, settle](const MivoLandingObserverState& state) {
            // May be null once the observer is freed; then Away and Returned settle nothing, while
            // NotLeft still answers 0.
            auto observer = weak.lock();
            switch (state) {
                case MivoLandingObserverState::NotLeft:
                    settle(0);
                    break;
                case MivoLandingObserverState::Left:
                    *away = 0;
                    break;
                case MivoLandingObserverState::Away:
                    ++*away;
                    // Time away is the tick interval times the away ticks. With a 0.25 s interval,
                    // the fifth tick gives 1.25 > 1.0 and answers 0.
                    if (observer && observer->stayingTimerTimeInterval() * *away > kShortestStay) {
                        settle(0);  // first: clearing the flag completes the observer's stream
                        observer->setIsOnStayingTimer(false);
                    }
                    break;
                case MivoLandingObserverState::Returned:
                    // Uses the same product as the Away case, so a return at exactly kShortestStay
                    // still counts as coming straight back and answers 3.
                    if (observer && observer->stayingTimerTimeInterval() * *away <= kShortestStay) {
                        settle(3);
                        observer->setIsOnStayingTimer(false);
                    }
                    break;
            }
        },
        [result](const platform::Error& error) { result.fail(error); },
        [result] {
            // Ended without an answer: the observer gave up on the stay.
            result.fail(platform::Error(kErrorDomain, kNoAnswerCode, "The landing ended without an answer"));
        });
    return result;
}

}  // namespace velotra
