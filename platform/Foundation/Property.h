#pragma once

// Property<T>: an observable value.

#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <utility>

namespace velotra::platform {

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

}  // namespace velotra::platform
