#pragma once

// The kit's reactive signals: Signal<T> (one outcome, replayed), Completable,
// Subject<T> and BehaviourSubject<T> (a stream of values), Stream<T> (a
// recipe of a stream with operators: map, startWith, catchTo, combineLatest,
// zip), Property<T> (an observable value), Command<In, Out> (one run at a
// time), Disposable and DisposableBag.
//
// Delivery rules shared by all of them:
// - Callbacks run synchronously on the thread that sends (settles, publishes);
//   a subscriber that comes after the outcome gets it at once, inside subscribe().
// - Empty callbacks are skipped. An exception thrown by a callback is caught
//   and logged; the other subscribers are still served.
// - Disposing a subscription stops further delivery to that subscriber. It
//   cancels no work: the producer goes on and other subscribers still hear it.
//   Dropping the Disposable does not dispose (use ScopedDisposable for that).

#include "platform/Foundation/Error.h"
#include "platform/Foundation/Log.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velotra::platform {

/// Domain of the error a signal fails with when one of its operators' functions throws.
inline constexpr const char* kSignalErrorDomain = "VelotraSignalErrorDomain";

/// A handle to a subscription (or any undo action). Copies share the action;
/// dispose() runs it once, on the first call, whichever copy makes it. Thread-safe.
class Disposable {
public:
    /// Disposes nothing.
    Disposable() = default;
    explicit Disposable(std::function<void()> action)
        : state_(std::make_shared<State>()) {
        state_->action = std::move(action);
    }

    void dispose() const {
        if (!state_) return;
        std::function<void()> action;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->disposed) return;
            state_->disposed = true;
            action = std::move(state_->action);
        }
        if (action) action();
    }

    bool isDisposed() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->disposed;
    }

private:
    struct State {
        std::mutex mutex;
        bool disposed = false;
        std::function<void()> action;
    };
    std::shared_ptr<State> state_;
};

/// Disposes its subscription when it is destroyed or given another one.
class ScopedDisposable {
public:
    ScopedDisposable() = default;
    ScopedDisposable(Disposable d) : d_(std::move(d)) {}  // NOLINT(google-explicit-constructor)
    ScopedDisposable(ScopedDisposable&& other) noexcept : d_(std::exchange(other.d_, Disposable())) {}
    ScopedDisposable& operator=(ScopedDisposable&& other) noexcept {
        if (this != &other) {
            d_.dispose();
            d_ = std::exchange(other.d_, Disposable());
        }
        return *this;
    }
    ScopedDisposable(const ScopedDisposable&) = delete;
    ScopedDisposable& operator=(const ScopedDisposable&) = delete;
    ~ScopedDisposable() { d_.dispose(); }

    void dispose() { d_.dispose(); }
    const Disposable& get() const { return d_; }

private:
    Disposable d_;
};

/// The value of a signal that carries none (Completable).
struct Nothing {
    bool operator==(const Nothing&) const = default;
};

namespace detail {

template <class Fn, class... Args>
void invokeGuarded(const Fn& fn, Args&&... args) noexcept {
    if (!fn) return;
    try {
        fn(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        log::write(std::string("signal subscriber threw: ") + e.what());
    } catch (...) {
        log::write("signal subscriber threw");
    }
}

inline Error errorFromCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return Error(kSignalErrorDomain, 0, e.what());
    } catch (...) {
        return Error(kSignalErrorDomain, 0, "unknown exception");
    }
}

}  // namespace detail

template <class T>
class Signal;

namespace detail {
template <class S>
struct SignalValueOf;
template <class U>
struct SignalValueOf<Signal<U>> {
    using type = U;
};
}  // namespace detail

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
    bool sendValue(T value) const { return settle(Status::Value, std::move(value), std::nullopt); }
    /// Completes without a value. False when already settled (or cold).
    bool complete() const { return settle(Status::Empty, std::nullopt, std::nullopt); }
    /// Fails. False when already settled (or cold).
    bool fail(Error error) const { return settle(Status::Failed, std::nullopt, std::move(error)); }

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

    bool settle(Status status, std::optional<T> value, std::optional<Error> error) const {
        if (isCold()) return false;
        std::vector<std::shared_ptr<Entry>> entries;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != Status::Pending) return false;
            state_->status = status;
            state_->value = std::move(value);
            state_->error = std::move(error);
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

template <class T>
class Stream;

/// A stream of values for several subscribers: each value sent goes to the
/// subscribers present at that moment, in the order they subscribed. It ends
/// once, with sendCompleted() or sendError(); after that sends are ignored and
/// a new subscriber hears the ending at once (no values).
///
/// Deliveries of one subject never overlap across threads: each subscriber
/// sees the values in the order they were sent. A callback may send on the
/// same subject (the nested value is delivered at once, before the outer send
/// returns). Do not block in a callback waiting for another thread that sends
/// on the same subject.
template <class T>
class Subject {
public:
    using NextHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const Error&)>;
    using CompletedHandler = std::function<void()>;

    Subject() : state_(std::make_shared<State>()) {}

    void sendNext(const T& value) const {
        std::lock_guard delivery(state_->delivery);
        std::vector<std::shared_ptr<Entry>> entries;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != Status::Open) return;
            if (state_->holdsCurrent) state_->current = value;
            entries = state_->entries;
        }
        for (auto& e : entries)
            if (e->active) detail::invokeGuarded(e->onNext, value);
    }

    void sendCompleted() const { finish(Status::Completed, std::nullopt); }
    void sendError(Error error) const { finish(Status::Failed, std::move(error)); }

    /// Subscribes; a behaviour subject first gives its current value.
    Disposable subscribe(NextHandler onNext, ErrorHandler onError = {}, CompletedHandler onCompleted = {}) const {
        std::lock_guard delivery(state_->delivery);
        auto entry = std::make_shared<Entry>();
        entry->onNext = std::move(onNext);
        entry->onError = std::move(onError);
        entry->onCompleted = std::move(onCompleted);
        std::optional<T> current;
        bool ended;
        {
            std::lock_guard lock(state_->mutex);
            ended = state_->status != Status::Open;
            if (!ended) {
                state_->entries.push_back(entry);
                if (state_->holdsCurrent) current = state_->current;
            }
        }
        if (ended) {  // the ending never changes again
            deliverEnd(*entry);
            return Disposable();
        }
        if (current) detail::invokeGuarded(entry->onNext, *current);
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

    bool isFinished() const {
        std::lock_guard lock(state_->mutex);
        return state_->status != Status::Open;
    }

    /// The subject as a stream: each subscription subscribes to the subject.
    Stream<T> asStream() const;

    std::size_t subscriberCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries.size();
    }

protected:
    explicit Subject(T initial) : state_(std::make_shared<State>()) {
        state_->holdsCurrent = true;
        state_->current = std::move(initial);
    }

    T currentValue() const {
        std::lock_guard lock(state_->mutex);
        return *state_->current;
    }

private:
    enum class Status { Open, Completed, Failed };

    struct Entry {
        std::atomic<bool> active{true};
        NextHandler onNext;
        ErrorHandler onError;
        CompletedHandler onCompleted;
    };

    struct State {
        std::recursive_mutex delivery;  // serialises sends and first deliveries
        std::mutex mutex;               // guards the fields below
        Status status = Status::Open;
        std::optional<Error> error;
        bool holdsCurrent = false;
        std::optional<T> current;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    void deliverEnd(Entry& e) const {
        if (state_->status == Status::Failed)
            detail::invokeGuarded(e.onError, *state_->error);
        else
            detail::invokeGuarded(e.onCompleted);
    }

    void finish(Status status, std::optional<Error> error) const {
        std::lock_guard delivery(state_->delivery);
        std::vector<std::shared_ptr<Entry>> entries;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != Status::Open) return;
            state_->status = status;
            state_->error = std::move(error);
            entries.swap(state_->entries);
        }
        for (auto& e : entries)
            if (e->active) deliverEnd(*e);
    }

    std::shared_ptr<State> state_;
};

/// A subject that holds the current value: a new subscriber gets it at once,
/// then every value sent later.
template <class T>
class BehaviourSubject : public Subject<T> {
public:
    explicit BehaviourSubject(T initial) : Subject<T>(std::move(initial)) {}

    /// The current value (the last one sent, else the initial one).
    T value() const { return this->currentValue(); }
};


/// Disposes every subscription it holds when it is destroyed (or disposed):
/// the subscriptions a view model owns. Adding to a disposed bag disposes the
/// new subscription at once. Thread-safe.
class DisposableBag {
public:
    DisposableBag() = default;
    DisposableBag(const DisposableBag&) = delete;
    DisposableBag& operator=(const DisposableBag&) = delete;
    ~DisposableBag() { dispose(); }

    void add(Disposable d) {
        {
            std::lock_guard lock(mutex_);
            if (!disposed_) {
                items_.push_back(std::move(d));
                return;
            }
        }
        d.dispose();
    }

    void dispose() {
        std::vector<Disposable> items;
        {
            std::lock_guard lock(mutex_);
            disposed_ = true;
            items.swap(items_);
        }
        for (auto& d : items) d.dispose();
    }

    bool isDisposed() const {
        std::lock_guard lock(mutex_);
        return disposed_;
    }

private:
    mutable std::mutex mutex_;
    bool disposed_ = false;
    std::vector<Disposable> items_;
};

/// What a Stream hands its values to. Empty handlers are skipped.
template <class T>
struct StreamObserver {
    std::function<void(const T&)> onNext;
    std::function<void(const Error&)> onError;
    std::function<void()> onCompleted;

    void next(const T& v) const { detail::invokeGuarded(onNext, v); }
    void error(const Error& e) const { detail::invokeGuarded(onError, e); }
    void completed() const { detail::invokeGuarded(onCompleted); }
};

/// A recipe of a stream of values: every subscription runs the recipe anew
/// (subscribes to its sources) and disposing the subscription disposes what
/// the recipe subscribed to. A stream may send any number of values and ends
/// at most once (completion or failure).
///
/// Operators give new recipes; nothing is subscribed until subscribe() is
/// called. An exception out of an operator's function fails the stream
/// (domain kSignalErrorDomain).
template <class T>
class Stream {
public:
    using Observer = StreamObserver<T>;
    using SubscribeFunction = std::function<Disposable(Observer)>;

    explicit Stream(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

    /// A stream of the values given, then completion.
    static Stream of(std::vector<T> values) {
        return Stream([values](Observer o) {
            for (const auto& v : values) o.next(v);
            o.completed();
            return Disposable();
        });
    }

    Disposable subscribe(std::function<void(const T&)> onNext, std::function<void(const Error&)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        return subscribe(Observer{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }

    Disposable subscribe(Observer observer) const {
        if (!subscribe_) return Disposable();
        try {
            return subscribe_(std::move(observer));
        } catch (...) {
            observer.error(detail::errorFromCurrentException());
            return Disposable();
        }
    }

    /// Each value transformed by f.
    template <class F>
    auto map(F f) const -> Stream<std::decay_t<std::invoke_result_t<F&, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        auto self = *this;
        return Stream<U>([self, f](StreamObserver<U> o) {
            // After f threw, the stream has failed: later values are dropped.
            auto failed = std::make_shared<std::atomic<bool>>(false);
            return self.subscribe(
                [o, f, failed](const T& v) mutable {
                    if (*failed) return;
                    std::optional<U> u;
                    try {
                        u.emplace(f(v));
                    } catch (...) {
                        *failed = true;
                        o.error(detail::errorFromCurrentException());
                        return;
                    }
                    o.next(*u);
                },
                [o, failed](const Error& e) {
                    if (!failed->exchange(true)) o.error(e);
                },
                [o, failed] {
                    if (!failed->exchange(true)) o.completed();
                });
        });
    }

    /// `value` first, then the stream's own values.
    Stream startWith(T value) const {
        auto self = *this;
        return Stream([self, value](Observer o) {
            o.next(value);
            return self.subscribe(std::move(o));
        });
    }

    /// A failure replaced by `fallback` followed by completion.
    Stream catchTo(T fallback) const {
        auto self = *this;
        return Stream([self, fallback](Observer o) {
            return self.subscribe(o.onNext,
                                  [o, fallback](const Error&) {
                                      o.next(fallback);
                                      o.completed();
                                  },
                                  o.onCompleted);
        });
    }

private:
    SubscribeFunction subscribe_;
};

template <class T>
Stream<T> Subject<T>::asStream() const {
    auto self = *this;
    return Stream<T>([self](StreamObserver<T> o) { return self.subscribe(o.onNext, o.onError, o.onCompleted); });
}

namespace detail {

// The shared state of a two-source operator's subscription: its sources'
// subscriptions and whether it has ended. Deliveries are serialised.
struct PairState {
    std::recursive_mutex mutex;
    bool ended = false;
    Disposable first, second;

    void disposeSources() {
        first.dispose();
        second.dispose();
    }
};

}  // namespace detail

/// The latest value of each, whenever either sends one, once both have sent
/// at least one. The first failure fails the result; it completes when both
/// have completed, or when one completes before it ever sent a value.
template <class A, class B>
Stream<std::pair<A, B>> combineLatest(const Stream<A>& a, const Stream<B>& b) {
    using Out = std::pair<A, B>;
    return Stream<Out>([a, b](StreamObserver<Out> o) {
        struct State : detail::PairState {
            std::optional<A> va;
            std::optional<B> vb;
            bool doneA = false, doneB = false;
        };
        auto st = std::make_shared<State>();
        auto end = [st, o](const std::optional<Error>& error) {
            {
                std::lock_guard lock(st->mutex);
                if (st->ended) return;
                st->ended = true;
                if (error)
                    o.error(*error);
                else
                    o.completed();
            }
            st->disposeSources();
        };
        auto emit = [st, o]() {
            if (!st->ended && st->va && st->vb) o.next(Out(*st->va, *st->vb));
        };
        auto da = a.subscribe(
            [st, emit](const A& v) {
                std::lock_guard lock(st->mutex);
                st->va = v;
                emit();
            },
            [end](const Error& e) { end(e); },
            [st, end] {
                bool finish;
                {
                    std::lock_guard lock(st->mutex);
                    st->doneA = true;
                    finish = st->doneB || !st->va;
                }
                if (finish) end(std::nullopt);
            });
        auto db = b.subscribe(
            [st, emit](const B& v) {
                std::lock_guard lock(st->mutex);
                st->vb = v;
                emit();
            },
            [end](const Error& e) { end(e); },
            [st, end] {
                bool finish;
                {
                    std::lock_guard lock(st->mutex);
                    st->doneB = true;
                    finish = st->doneA || !st->vb;
                }
                if (finish) end(std::nullopt);
            });
        bool ended;
        {
            std::lock_guard lock(st->mutex);
            st->first = da;
            st->second = db;
            ended = st->ended;
        }
        if (ended) st->disposeSources();
        return Disposable([st] {
            {
                std::lock_guard lock(st->mutex);
                st->ended = true;
            }
            st->disposeSources();
        });
    });
}

/// Pairs the n-th value of each, in order. The first failure fails the
/// result; it completes once either source has completed and every value it
/// sent has been paired.
template <class A, class B>
Stream<std::pair<A, B>> zip(const Stream<A>& a, const Stream<B>& b) {
    using Out = std::pair<A, B>;
    return Stream<Out>([a, b](StreamObserver<Out> o) {
        struct State : detail::PairState {
            std::vector<A> qa;
            std::vector<B> qb;
            bool doneA = false, doneB = false;
        };
        auto st = std::make_shared<State>();
        auto end = [st, o](const std::optional<Error>& error) {
            {
                std::lock_guard lock(st->mutex);
                if (st->ended) return;
                st->ended = true;
                if (error)
                    o.error(*error);
                else
                    o.completed();
            }
            st->disposeSources();
        };
        // Pairs what can be paired; answers whether the result is complete.
        auto drain = [st, o]() {
            while (!st->ended && !st->qa.empty() && !st->qb.empty()) {
                Out pair(st->qa.front(), st->qb.front());
                st->qa.erase(st->qa.begin());
                st->qb.erase(st->qb.begin());
                o.next(pair);
            }
            return (st->doneA && st->qa.empty()) || (st->doneB && st->qb.empty());
        };
        auto da = a.subscribe(
            [st, drain, end](const A& v) {
                bool finish;
                {
                    std::lock_guard lock(st->mutex);
                    if (st->ended) return;
                    st->qa.push_back(v);
                    finish = drain();
                }
                if (finish) end(std::nullopt);
            },
            [end](const Error& e) { end(e); },
            [st, drain, end] {
                bool finish;
                {
                    std::lock_guard lock(st->mutex);
                    st->doneA = true;
                    finish = drain();
                }
                if (finish) end(std::nullopt);
            });
        auto db = b.subscribe(
            [st, drain, end](const B& v) {
                bool finish;
                {
                    std::lock_guard lock(st->mutex);
                    if (st->ended) return;
                    st->qb.push_back(v);
                    finish = drain();
                }
                if (finish) end(std::nullopt);
            },
            [end](const Error& e) { end(e); },
            [st, drain, end] {
                bool finish;
                {
                    std::lock_guard lock(st->mutex);
                    st->doneB = true;
                    finish = drain();
                }
                if (finish) end(std::nullopt);
            });
        bool ended;
        {
            std::lock_guard lock(st->mutex);
            st->first = da;
            st->second = db;
            ended = st->ended;
        }
        if (ended) st->disposeSources();
        return Disposable([st] {
            {
                std::lock_guard lock(st->mutex);
                st->ended = true;
            }
            st->disposeSources();
        });
    });
}

/// An observable value: value() reads it, set() changes it and publishes the
/// new value; stream() gives the current value at once, then every later one.
/// Copies share the value. Thread-safe (deliveries are serialised).
template <class T>
class Property {
public:
    explicit Property(T initial) : subject_(std::move(initial)) {}

    T value() const { return subject_.value(); }
    void set(T value) const { subject_.sendNext(value); }
    Stream<T> stream() const { return subject_.asStream(); }

private:
    BehaviourSubject<T> subject_;
};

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
