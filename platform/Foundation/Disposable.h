#pragma once

// Subscriptions as values: Disposable (a shared undo action, run once),
// ScopedDisposable (disposes when it goes) and DisposableBag (disposes all it
// holds when it goes). Thread-safe; no thread of their own.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velotra::platform {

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

}  // namespace velotra::platform
