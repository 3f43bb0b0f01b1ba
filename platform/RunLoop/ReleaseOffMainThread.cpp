#include <velotra/platform/RunLoop/ReleaseOffMainThread.h>

#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <mutex>
#include <vector>

namespace velotra::platform {
namespace {

struct DoomedObject {
    void* object;
    void (*destroy)(void*);
};

// The objects queued since the last batch began. Lives for the process, so an
// object let go while the process exits still finds it.
struct ReleaseBatch {
    std::mutex mutex;
    std::vector<DoomedObject> queued;
};

ReleaseBatch& releaseBatch() {
    static ReleaseBatch* b = new ReleaseBatch();
    return *b;
}

void destroyQueuedReleases() {
    std::vector<DoomedObject> doomed;
    {
        std::lock_guard lock(releaseBatch().mutex);
        doomed.swap(releaseBatch().queued);
    }
    for (const auto& d : doomed) d.destroy(d.object);
}

}  // namespace

void releaseOffMainThread(void* object, void (*destroy)(void*)) noexcept {
    if (!object) return;
    if (!RunLoop::isMainThread()) {
        destroy(object);
        return;
    }
    bool first = false;
    try {
        std::lock_guard lock(releaseBatch().mutex);
        first = releaseBatch().queued.empty();
        releaseBatch().queued.push_back({object, destroy});
    } catch (...) {
        destroy(object);  // no memory for the queue: at once, here
        return;
    }
    // One task per batch: the objects queued before it runs go with it.
    if (!first) return;
    try {
        BackgroundQueue::shared().post(destroyQueuedReleases);
    } catch (...) {
        destroyQueuedReleases();
    }
}

}  // namespace velotra::platform
