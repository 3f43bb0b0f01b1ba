/*
 * Default bodies for sources that share their store with no one: counting and claiming both reuse
 * loadEvents(), and releasing only answers "YES".
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightEventDataSource.h>

#include <algorithm>

namespace velotra {

platform::Signal<std::int32_t> MivoInsightEventDataSource::countEvents(std::int32_t atMost) {
    return loadEvents().map([atMost](const DTOs& events) {
        // A negative atMost counts as 0, so with 3 loaded events atMost -5 gives 0 and atMost 10
        // gives 3.
        return static_cast<std::int32_t>(std::min<std::size_t>(events.size(), static_cast<std::size_t>(std::max(0, atMost))));
    });
}

platform::Signal<MivoInsightEventDataSource::DTOs> MivoInsightEventDataSource::claimEvents() {
    return loadEvents();
}

platform::Signal<std::string> MivoInsightEventDataSource::releaseEvents(const DTOs&) {
    return platform::Signal<std::string>::just("YES");
}

}  // namespace velotra
