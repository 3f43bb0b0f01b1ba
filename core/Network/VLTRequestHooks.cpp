#include <velotra/core/Network/VLTRequestHooks.h>

#include <velotra/core/Network/VLTHttpClient.h>

#include <memory>
#include <mutex>

namespace velotra {
namespace {

// One hook: a function swapped under a lock and called outside it, so a
// source may be replaced while another thread is calling the old one.
template <class Function>
class Hook {
public:
    void set(Function f) {
        std::shared_ptr<const Function> next = f ? std::make_shared<const Function>(std::move(f)) : nullptr;
        std::lock_guard lock(mutex_);
        function_.swap(next);
    }

    std::shared_ptr<const Function> get() const {
        std::lock_guard lock(mutex_);
        return function_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Function> function_;
};

Hook<VLTAppIdSourceFunction>& appIdHook() {
    static auto* hook = new Hook<VLTAppIdSourceFunction>();  // lives for the process
    return *hook;
}

Hook<VLTServiceOriginCheckFunction>& originHook() {
    static auto* hook = new Hook<VLTServiceOriginCheckFunction>();  // lives for the process
    return *hook;
}

}  // namespace

void VLTSetAppIdSource(VLTAppIdSourceFunction source) {
    appIdHook().set(std::move(source));
}

std::optional<std::string> VLTCurrentAppId() {
    auto source = appIdHook().get();
    if (!source) return std::nullopt;
    try {
        return (*source)();
    } catch (...) {
        return std::nullopt;
    }
}

void VLTSetServiceOriginCheck(VLTServiceOriginCheckFunction check) {
    originHook().set(std::move(check));
}

bool VLTIsServiceUrl(std::string_view url) {
    auto check = originHook().get();
    if (!check) return false;
    auto origin = http::originOf(url);
    if (!origin) return false;
    try {
        return (*check)(*origin);
    } catch (...) {
        return false;
    }
}

}  // namespace velotra
