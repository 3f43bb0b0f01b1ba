#include <velotra/platform/RunLoop/MainThread.h>

#include <velotra/platform/Foundation/Log.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velotra::platform {

void mainThreadViolation(const char* where) noexcept {
    // Straight to stderr, as a failed assertion writes: the process ends here,
    // whatever sink the host installed.
    const std::string line =
        "[Velotra] " + log::escapeControls(where ? where : "?") + " called off the main thread\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace velotra::platform
