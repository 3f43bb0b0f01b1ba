#pragma once

#include <mutex>
#include <utility>

namespace velotra {

/// A value that a higher layer binds once or now and then (a source, a set of
/// getters) and that any thread reads: bind() replaces it under a lock and
/// lets the former value go after the lock, get() answers a copy, so a reader
/// calls what it read outside the lock. Thread-safe; a copy per read.
template <class T>
class VLTBinding {
public:
    void bind(T value) {
        {
            std::lock_guard lock(mutex_);
            std::swap(value_, value);
        }
        // `value`, the former one, goes here, after the lock.
    }

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace velotra
