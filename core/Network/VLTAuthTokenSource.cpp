/*
 * Keeps one process-wide auth token source behind a mutex; callers install or clear it, and read
 * the current token through it.
 */
#include <velotra/core/Network/VLTAuthTokenSource.h>


#include <memory>
#include <mutex>

namespace velotra {
namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<const VLTAuthTokenSourceFunction> source;
};

Slot& slot() {
    static Slot* s = new Slot();  // lives for the process
    return *s;
}

}  // namespace

void VLTSetAuthTokenSource(VLTAuthTokenSourceFunction source) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    if (source) {
        s.source = std::make_shared<const VLTAuthTokenSourceFunction>(std::move(source));
    } else {
        s.source.reset();
    }
}

std::optional<std::string> VLTCurrentAuthToken() {
    std::shared_ptr<const VLTAuthTokenSourceFunction> source;
    {
        auto& s = slot();
        std::lock_guard lock(s.mutex);
        // The shared_ptr is copied under the lock and called outside it, so a slow source never
        // blocks VLTSetAuthTokenSource and a replacement cannot destroy the function mid-call.
        source = s.source;
    }
    if (!source) return std::nullopt;
    try {
        return (*source)();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace velotra
