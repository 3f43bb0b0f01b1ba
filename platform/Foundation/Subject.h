#pragma once

// Subject<T> and BehaviourSubject<T>: a stream of values published to the
// subscribers present, ended once; a behaviour subject also holds the current
// value. Delivery follows platform/Foundation/SignalDelivery.h.

#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Foundation/SignalDelivery.h>
#include <velotra/platform/Foundation/Stream.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velotra::platform {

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

template <class T>
Stream<T> Subject<T>::asStream() const {
    auto self = *this;
    return Stream<T>([self](StreamObserver<T> o) { return self.subscribe(o.onNext, o.onError, o.onCompleted); });
}

}  // namespace velotra::platform
