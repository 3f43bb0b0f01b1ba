#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velotra::platform {

/// A join of asynchronous work whose notification runs on the main queue (a
/// dispatch group notified on the main queue). Call enter() before each piece
/// of work and leave() when it has finished; notify() runs its block on the
/// main queue once nothing is outstanding.
///
/// Always asynchronous: a notification never runs inside enter(), leave() or
/// notify(), also when nothing was ever entered. Thread-safe.
class VELOTRAPLATFORM_EXPORT DispatchGroup {
public:
    DispatchGroup() = default;
    DispatchGroup(const DispatchGroup&) = delete;
    DispatchGroup& operator=(const DispatchGroup&) = delete;

    static std::shared_ptr<DispatchGroup> create() { return std::make_shared<DispatchGroup>(); }

    void enter();

    /// Ends one piece of work. A leave without a matching enter is ignored
    /// (logged): the count never goes below zero.
    void leave();

    /// Queues `block` (may be empty: nothing runs) on the main queue as soon as
    /// nothing is outstanding: at once (on a later turn of the main queue) when
    /// nothing is now, else when the last leave() comes. Each block runs once.
    void notify(std::function<void()> block);

    /// Pieces of work entered and not yet left.
    std::size_t outstanding() const;

private:
    mutable std::mutex mutex_;
    std::size_t count_ = 0;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace velotra::platform
