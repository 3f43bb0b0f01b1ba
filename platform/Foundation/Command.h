#pragma once

// Command<In, Out>: a unit of work that runs one run at a time and publishes
// whether it is running and how its runs failed.

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/SignalDelivery.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace velotra::platform {

/// Domain and code of the failure an execute() gets while a run is active.
inline constexpr const char* kCommandErrorDomain = "VelotraCommandErrorDomain";
inline constexpr int kCommandErrorNotEnabled = 1;

/// Runs a unit of work (input to a signal of one outcome) one run at a time:
/// execute() while a run is active is refused with a failure
/// (kCommandErrorDomain, kCommandErrorNotEnabled) and starts nothing.
/// `executing` publishes true when a run starts and false when it ends (before
/// the run's subscribers hear its outcome, so they may execute again); every
/// failure of a run is also published on `errors`. Copies share the command.
template <class In, class Out>
class Command {
public:
    using Work = std::function<Signal<Out>(const In&)>;

    explicit Command(Work work) : state_(std::make_shared<State>(std::move(work))) {}

    /// Starts a run and returns its (hot) signal.
    Signal<Out> execute(const In& input) const {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->running)
                return Signal<Out>::failure(
                    Error(kCommandErrorDomain, kCommandErrorNotEnabled, "The command is already running"));
            state_->running = true;
        }
        state_->executing.sendNext(true);
        Signal<Out> run = [&] {
            try {
                return state_->work ? state_->work(input).materialize()
                                    : Signal<Out>::failure(Error(kSignalErrorDomain, 0, "no work"));
            } catch (...) {
                return Signal<Out>::failure(detail::errorFromCurrentException());
            }
        }();
        auto st = state_;
        auto finish = [st] {
            {
                std::lock_guard lock(st->mutex);
                st->running = false;
            }
            st->executing.sendNext(false);
        };
        run.subscribeOutcome([finish](const Out&) { finish(); },
                             [finish, st](const Error& e) {
                                 finish();
                                 st->errors.sendNext(e);
                             },
                             [finish] { finish(); });
        return run;
    }

    bool isExecuting() const {
        std::lock_guard lock(state_->mutex);
        return state_->running;
    }
    /// Whether a run is active: false at first, then each change.
    Stream<bool> executing() const { return state_->executing.asStream(); }
    /// The failures of runs (refused executes are not among them).
    Stream<Error> errors() const { return state_->errors.asStream(); }

private:
    struct State {
        explicit State(Work w) : work(std::move(w)) {}
        Work work;
        std::mutex mutex;
        bool running = false;
        BehaviourSubject<bool> executing{false};
        Subject<Error> errors;
    };
    std::shared_ptr<State> state_;
};

}  // namespace velotra::platform
