#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace velotra::platform {

/// The factory slot of an engine kind (media, VAST ads): the factory that
/// tests install (installing none puts the default back). Thread-safe.
template <class Engine>
class EngineFactory {
public:
    using Factory = std::function<std::shared_ptr<Engine>()>;

    /// The installed factory's engine, else `Default`'s.
    template <class Default>
    static std::shared_ptr<Engine> make() {
        Factory factory;
        {
            std::lock_guard lock(slot().mutex);
            factory = slot().factory;
        }
        if (factory)
            if (auto engine = factory()) return engine;
        return std::make_shared<Default>();
    }

    static void install(Factory factory) {
        std::lock_guard lock(slot().mutex);
        slot().factory = std::move(factory);
    }

private:
    struct Slot {
        std::mutex mutex;
        Factory factory;
    };
    static Slot& slot() {
        static Slot* created = new Slot;  // lives for the process
        return *created;
    }
};

}  // namespace velotra::platform
