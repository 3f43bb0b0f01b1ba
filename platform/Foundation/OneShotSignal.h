#pragma once

// Signal<T>: one outcome (a value then completion, completion without a value,
// or a failure), replayed to late subscribers; Completable, its valueless
// form; zip of two signals. Delivery follows platform/Foundation/SignalDelivery.h.

#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Foundation/SignalDelivery.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace velotra::platform {

/// The value of a signal that carries none (Completable).
struct Nothing {
    bool operator==(const Nothing&) const = default;
};

/// A signal of one outcome: a value followed by completion, completion without
/// a value, or a failure with a platform::Error.
///
/// A Signal is a handle: copies share one signal. The producer settles it once
/// through sendValue(), complete() or fail(); every later attempt is ignored
/// (and answers false). Subscribers present when it settles hear the outcome on
/// the settling thread, in the order they subscribed; later subscribers get
/// the same outcome replayed at once.
///
/// Hot and cold: a signal made with the constructor or create() is hot: its
/// work starts once, when it is made, and every subscriber shares the outcome.
/// A signal made with defer() is cold: each subscription calls the factory
/// again and so starts the work anew; operators on a cold signal give cold
/// signals. The producer operations and the outcome accessors answer false /
/// nullopt on a cold signal.
template <class T>
class Signal {
public:
    using ValueType = T;
    using ValueHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const Error&)>;
    using CompletedHandler = std::function<void()>;

    /// A new, unsettled hot signal: the producer keeps a copy to settle it.
    Signal() : state_(std::make_shared<State>()) {}

    /// Already settled signals.
    static Signal just(T value) {
        Signal s;
        s.sendValue(std::move(value));
        return s;
    }
    static Signal empty() {
        Signal s;
        s.complete();
        return s;
    }
    static Signal failure(Error error) {
        Signal s;
        s.fail(std::move(error));
        return s;
    }

    /// A hot signal whose work `start` begins at once: it receives the signal
    /// to settle, now or later. An exception out of `start` fails the signal
    /// (unless start settled it first).
    static Signal create(const std::function<void(Signal)>& start) {
        Signal s;
        if (!start) {
            s.fail(Error(kSignalErrorDomain, 0, "no start function"));
            return s;
        }
        try {
            start(s);
        } catch (...) {
            s.fail(detail::errorFromCurrentException());
        }
        return s;
    }

    /// A cold signal: every subscription calls `factory` for a fresh signal and
    /// subscribes to that one. An exception out of the factory fails that
    /// subscription's signal.
    static Signal defer(std::function<Signal()> factory) {
        Signal s;
        s.state_->factory = std::move(factory);
        return s;
    }

    // --- producer side ----------------------------------------------------

    /// Sends the value and completes. False when already settled (or cold).
    bool sendValue(T value) const {
        return settle(Status::Value, [&](State& s) { s.value = std::move(value); });
    }
    /// Completes without a value. False when already settled (or cold).
    bool complete() const { return settle(Status::Empty, [](State&) {}); }
    /// Fails. False when already settled (or cold).
    bool fail(Error error) const {
        return settle(Status::Failed, [&](State& s) { s.error = std::move(error); });
    }

    // --- consumer side ----------------------------------------------------

    /// Subscribes. On a value, onValue runs and then onCompleted (unless the
    /// subscription was disposed in between); on empty completion only
    /// onCompleted; on failure only onError.
    Disposable subscribe(ValueHandler onValue, ErrorHandler onError = {}, CompletedHandler onCompleted = {}) const {
        return attach(std::move(onValue), std::move(onError), std::move(onCompleted), true);
    }

    /// Subscribes to the outcome as one of three: the value, the failure, or
    /// the completion without a value (onEmpty is not called after a value).
    Disposable subscribeOutcome(ValueHandler onValue, ErrorHandler onError, CompletedHandler onEmpty) const {
        return attach(std::move(onValue), std::move(onError), std::move(onEmpty), false);
    }

    /// Completable-style subscription: failure or completion (a value is ignored).
    Disposable subscribeCompletion(ErrorHandler onError, CompletedHandler onCompleted) const {
        return subscribe(ValueHandler(), std::move(onError), std::move(onCompleted));
    }

private:
    Disposable attach(ValueHandler onValue, ErrorHandler onError, CompletedHandler onCompleted,
                      bool completesAfterValue) const {
        if (isCold())
            return materialize().attach(std::move(onValue), std::move(onError), std::move(onCompleted),
                                        completesAfterValue);
        auto entry = std::make_shared<Entry>();
        entry->onValue = std::move(onValue);
        entry->onError = std::move(onError);
        entry->onCompleted = std::move(onCompleted);
        entry->completesAfterValue = completesAfterValue;
        {
            std::unique_lock lock(state_->mutex);
            if (state_->status == Status::Pending) {
                state_->entries.push_back(entry);
                std::weak_ptr<State> weakState = state_;
                std::weak_ptr<Entry> weakEntry = entry;
                return Disposable([weakState, weakEntry] {
                    auto e = weakEntry.lock();
                    if (!e) return;
                    e->active = false;
                    if (auto s = weakState.lock()) {
                        std::lock_guard l(s->mutex);
                        std::erase(s->entries, e);
                    }
                });
            }
        }
        // Settled: the outcome never changes again, so it is read without the lock.
        deliver(*state_, *entry);
        return Disposable();
    }

public:

    bool isCold() const { return static_cast<bool>(state_->factory); }

    bool isSettled() const {
        std::lock_guard lock(state_->mutex);
        return state_->status != Status::Pending;
    }
    /// The value it settled with, if any.
    std::optional<T> value() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    /// The error it failed with, if any.
    std::optional<Error> error() const {
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

    // --- operators ----------------------------------------------------------

    /// The value transformed by f; failure and empty completion pass through.
    /// An exception out of f fails the result.
    template <class F>
    auto map(F f) const -> Signal<std::decay_t<std::invoke_result_t<F&, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        if (isCold()) {
            auto self = *this;
            return Signal<U>::defer([self, f] { return self.materialize().map(f); });
        }
        Signal<U> out;
        subscribeOutcome(
            [out, f](const T& v) mutable {
                try {
                    out.sendValue(f(v));
                } catch (...) {
                    out.fail(detail::errorFromCurrentException());
                }
            },
            [out](const Error& e) { out.fail(e); }, [out] { out.complete(); });
        return out;
    }

    /// Chains a second signal: on the value, f(value) gives a signal whose
    /// outcome becomes the result's. Failure and empty completion pass through
    /// without calling f. An exception out of f fails the result.
    template <class F>
    auto flatMap(F f) const -> std::decay_t<std::invoke_result_t<F&, const T&>> {
        using Result = std::decay_t<std::invoke_result_t<F&, const T&>>;
        if (isCold()) {
            auto self = *this;
            return Result::defer([self, f] { return self.materialize().flatMap(f); });
        }
        Result out;
        subscribeOutcome(
            [out, f](const T& v) mutable {
                try {
                    Result next = f(v);
                    next.subscribeOutcome([out](const auto& u) { out.sendValue(u); },
                                          [out](const Error& e) { out.fail(e); }, [out] { out.complete(); });
                } catch (...) {
                    out.fail(detail::errorFromCurrentException());
                }
            },
            [out](const Error& e) { out.fail(e); }, [out] { out.complete(); });
        return out;
    }

    /// After completion (with or without a value, the value ignored), the
    /// outcome of the signal f() gives. A failure passes through without calling f.
    template <class F>
    auto then(F f) const -> std::decay_t<std::invoke_result_t<F&>> {
        using Result = std::decay_t<std::invoke_result_t<F&>>;
        if (isCold()) {
            auto self = *this;
            return Result::defer([self, f] { return self.materialize().then(f); });
        }
        Result out;
        subscribe(ValueHandler(), [out](const Error& e) { out.fail(e); },
                  [out, f]() mutable {
                      try {
                          Result next = f();
                          next.subscribeOutcome([out](const auto& u) { out.sendValue(u); },
                                                [out](const Error& e) { out.fail(e); }, [out] { out.complete(); });
                      } catch (...) {
                          out.fail(detail::errorFromCurrentException());
                      }
                  });
        return out;
    }

    /// A failure replaced by `fallback` (sent, then completion); a value and
    /// an empty completion pass through.
    Signal catchTo(T fallback) const {
        if (isCold()) {
            auto self = *this;
            return defer([self, fallback] { return self.materialize().catchTo(fallback); });
        }
        Signal out;
        subscribeOutcome([out](const T& v) { out.sendValue(v); }, [out, fallback](const Error&) { out.sendValue(fallback); },
                         [out] { out.complete(); });
        return out;
    }

    /// For a hot signal, itself; for a cold one, a fresh run of its factory.
    Signal materialize() const {
        if (!isCold()) return *this;
        try {
            Signal s = state_->factory();
            return s.isCold() ? s.materialize() : s;
        } catch (...) {
            return failure(detail::errorFromCurrentException());
        }
    }

private:
    enum class Status { Pending, Value, Empty, Failed };

    struct Entry {
        std::atomic<bool> active{true};
        bool completesAfterValue = true;
        ValueHandler onValue;
        ErrorHandler onError;
        CompletedHandler onCompleted;
    };

    struct State {
        std::mutex mutex;
        Status status = Status::Pending;
        std::optional<T> value;
        std::optional<Error> error;
        std::vector<std::shared_ptr<Entry>> entries;
        std::function<Signal()> factory;  // set once, before sharing: cold
    };

    static void deliver(const State& s, Entry& e) {
        switch (s.status) {
            case Status::Value:
                detail::invokeGuarded(e.onValue, *s.value);
                if (e.completesAfterValue && e.active) detail::invokeGuarded(e.onCompleted);
                break;
            case Status::Empty:
                detail::invokeGuarded(e.onCompleted);
                break;
            case Status::Failed:
                detail::invokeGuarded(e.onError, *s.error);
                break;
            case Status::Pending:
                break;
        }
    }

    // `store` puts the outcome in the state (a pending state holds neither a
    // value nor an error). No empty optional<T> passes by value: GCC 12 then
    // warns of an uninitialised JSON value in its destructor.
    template <class Store>
    bool settle(Status status, Store&& store) const {
        if (isCold()) return false;
        std::vector<std::shared_ptr<Entry>> entries;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != Status::Pending) return false;
            state_->status = status;
            store(*state_);
            entries.swap(state_->entries);
        }
        auto keep = state_;  // a callback may drop the last other handle
        for (auto& e : entries)
            if (e->active) deliver(*keep, *e);
        return true;
    }

    std::shared_ptr<State> state_;
};

/// A signal that completes or fails without a value.
using Completable = Signal<Nothing>;

/// Both values, once both signals have one. The first failure fails the
/// result; an empty completion of either completes it empty. Cold when either is.
template <class A, class B>
Signal<std::pair<A, B>> zip(const Signal<A>& a, const Signal<B>& b) {
    using Out = Signal<std::pair<A, B>>;
    if (a.isCold() || b.isCold()) return Out::defer([a, b] { return zip(a.materialize(), b.materialize()); });
    Out out;
    a.subscribeOutcome(
        [out, b](const A& va) {
            b.subscribeOutcome([out, va](const B& vb) { out.sendValue({va, vb}); },
                               [out](const Error& e) { out.fail(e); }, [out] { out.complete(); });
        },
        [out](const Error& e) { out.fail(e); }, [out] { out.complete(); });
    // b's failure or empty completion settles the result even while a is pending.
    b.subscribeOutcome(typename Signal<B>::ValueHandler(), [out](const Error& e) { out.fail(e); },
                       [out] { out.complete(); });
    return out;
}

}  // namespace velotra::platform
