/*
 * Makes lookups of chosen host names hang and then fail, by defining getaddrinfo in the test
 * program so that calls reach it first. A SilentResolver writes its names and longest wait into
 * one process-wide state guarded by its mutex. A matching lookup counts itself, waits on the
 * condition variable, then returns EAI_AGAIN. The destructor clears installed, wakes every waiter
 * and returns only once blocked is back to zero.
 */
#include <velotra/testing/SilentResolver.h>

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace velotra::testing {
namespace {

struct SilentNames {
    std::mutex mutex;
    std::condition_variable changed;
    bool installed = false;
    std::vector<std::string> names;
    std::chrono::milliseconds longest{0};
    std::size_t started = 0;
    std::size_t blocked = 0;
};

SilentNames& silentNames() {
    static auto* state = new SilentNames();  // lives for the process: lookups may outlive a test
    return *state;
}

}  // namespace

SilentResolver::SilentResolver(std::vector<std::string> names, std::chrono::milliseconds longest) {
    auto& state = silentNames();
    std::lock_guard lock(state.mutex);
    state.installed = true;
    state.names = std::move(names);
    state.longest = longest;
    // Only started is cleared; blocked is zero here, since a previous destructor waited for it to
    // drain.
    state.started = 0;
}

SilentResolver::~SilentResolver() {
    auto& state = silentNames();
    std::unique_lock lock(state.mutex);
    state.installed = false;
    state.changed.notify_all();
    state.changed.wait(lock, [&] { return state.blocked == 0; });
}

std::size_t SilentResolver::lookups() const {
    auto& state = silentNames();
    std::lock_guard lock(state.mutex);
    return state.started;
}

}  // namespace velotra::testing

// Every lookup of the process comes here first (a test program's own
// definition is the one its libraries call).
extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* __restrict node, const char* __restrict service,
                           const struct addrinfo* __restrict hints, struct addrinfo** __restrict result) {
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    auto& state = velotra::testing::silentNames();
    if (node) {
        std::unique_lock lock(state.mutex);
        if (state.installed && std::find(state.names.begin(), state.names.end(), node) != state.names.end()) {
            ++state.started;
            ++state.blocked;
            // With longest at 3000 ms and the resolver still alive, the wait ends after 3 s; the
            // destructor's notify ends it at once, because installed is then false.
            state.changed.wait_for(lock, state.longest, [&] { return !state.installed; });
            --state.blocked;
            state.changed.notify_all();
            return EAI_AGAIN;
        }
    }
    // Unmatched names and a null node go to the next definition that dlsym found, or fail with
    // EAI_FAIL when there was none.
    return real ? real(node, service, hints, result) : EAI_FAIL;
}
