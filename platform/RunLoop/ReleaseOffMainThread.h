#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <memory>
#include <utility>

namespace velotra::platform {

/// Destroys `object` with `destroy` off the main thread: called on the main
/// thread, it queues the object and returns at once (a lock and an append),
/// and the background queue destroys what was queued, in batches; on any other
/// thread it destroys the object at once. For objects that many of are let go
/// at once on the main thread, such as the ads of a page of 100,000, whose
/// release would otherwise cost the main thread a long turn. The object must
/// be safe to destroy on any thread. Nothing is lost: while the background
/// queue has no worker, the batch runs on a later turn of the main loop.
/// BackgroundQueue::drain() waits for the batches queued so far.
VELOTRAPLATFORM_EXPORT void releaseOffMainThread(void* object, void (*destroy)(void*)) noexcept;

/// A shared object made with `new T(args...)` whose last owner, when it lets
/// go on the main thread, has it destroyed on the background queue
/// (releaseOffMainThread). One allocation more than std::make_shared.
template <class T, class... Args>
std::shared_ptr<T> makeReleasedOffMainThread(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), [](T* object) noexcept {
        releaseOffMainThread(object, [](void* o) { delete static_cast<T*>(o); });
    });
}

}  // namespace velotra::platform
