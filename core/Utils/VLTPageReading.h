#pragma once

#include <velotra/platform/Foundation/Json.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/ReleaseOffMainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace velotra {

/// How a page reply of the campaign API (ads, articles) becomes models
/// without holding up the main thread: a page of many thousand items costs
/// seconds to build, and as much again to free.

/// From this many items a page's items are freed off the main thread. Freeing
/// a smaller page there costs a millisecond or less, less than handing each
/// item to another thread whose frees then contend with the main thread's
/// allocations.
inline constexpr std::size_t kPageFreedOffMainThread = 1000;

/// One item of a page of `pageSize` items, made with `new T(args...)`: from
/// kPageFreedOffMainThread items on, its last owner on the main thread has it
/// destroyed on the background queue (platform::makeReleasedOffMainThread);
/// below that, an ordinary std::make_shared object.
template <class T, class... Args>
std::shared_ptr<T> makePageItem(std::size_t pageSize, Args&&... args) {
    if (pageSize >= kPageFreedOffMainThread) return platform::makeReleasedOffMainThread<T>(std::forward<Args>(args)...);
    return std::make_shared<T>(std::forward<Args>(args)...);
}

/// Reads `reply` on the background queue and hands the page to the main queue.
/// `read` (const Json& -> std::optional<Page>) runs on the background queue;
/// the reply is taken, not copied, and freed there; a read that throws gives
/// no page. `deliver` (std::optional<Page>) then runs on the main queue with
/// the page read. The cost on the main thread is two posts.
template <class Page, class Read, class Deliver>
void readPageOffMainThread(Json&& reply, Read read, Deliver deliver) {
    platform::BackgroundQueue::shared().post([read = std::move(read), deliver = std::move(deliver),
                                              reply = std::move(reply)]() mutable {
        std::optional<Page> page;
        try {
            page = read(std::as_const(reply));
        } catch (...) {
            page.reset();
        }
        reply = Json();
        auto shared = std::make_shared<std::optional<Page>>(std::move(page));
        platform::RunLoop::main().post([shared, deliver] { deliver(std::move(*shared)); });
    });
}

}  // namespace velotra
