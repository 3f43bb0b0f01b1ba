/*
 * Counts outstanding work with enter() and leave(). notify() blocks wait until the count returns
 * to zero and are then posted to the main run loop, never run inside the call.
 */
#include <velotra/platform/RunLoop/DispatchGroup.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra::platform {

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0) {
            log::write("DispatchGroup: leave without a matching enter ignored");
            return;
        }
        // Waiting blocks are taken out under the lock and posted after it is released; a leave()
        // at zero is only logged.
        if (--count_ == 0) ready.swap(waiting_);
    }
    for (auto& block : ready) RunLoop::main().post(std::move(block));
}

void DispatchGroup::notify(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(mutex_);
        if (count_ != 0) {
            waiting_.push_back(std::move(block));
            return;
        }
    }
    // With no outstanding work, the block is posted at once rather than run here.
    RunLoop::main().post(std::move(block));
}

std::size_t DispatchGroup::outstanding() const {
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace velotra::platform
