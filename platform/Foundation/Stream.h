#pragma once

// Stream<T>: a recipe of a stream of values, run anew for every subscription,
// with its operators (map, startWith, catchTo, combineLatest, zip). Delivery
// follows platform/Foundation/SignalDelivery.h.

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

}  // namespace velotra::platform
