#pragma once

// Holds a loopback route's replies until the test lets them go (tests only).

#include <velotra/testing/LoopbackServer.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace velotra::testing {

/// A latch for replies: a route answered through `answer(...)` records each
/// request at once but holds its reply on the server's thread until
/// `release()`, so a test can act (switch the user, sign out) while the
/// request is in flight. Releases itself when it goes; declare it after the
/// server, so that it goes first.
class ReplyLatch {
public:
    using Answer = std::function<ScriptedReply(const RecordedRequest&)>;

    ReplyLatch() = default;
    ~ReplyLatch() { release(); }
    ReplyLatch(const ReplyLatch&) = delete;
    ReplyLatch& operator=(const ReplyLatch&) = delete;

    /// A route handler that holds `reply`'s answer until release().
    Answer answer(Answer reply) const {
        return [state = state_, reply = std::move(reply)](const RecordedRequest& request) {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->open; });
            lock.unlock();
            return reply(request);
        };
    }

    /// Lets every held reply go, and every later one at once.
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace velotra::testing
