#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace velotra::testing {

/// Stands in for a resolver that does not answer (a captive portal, broken
/// DNS) for the names given: a lookup of one of them (getaddrinfo, as the
/// transfers' resolver threads make it) blocks until the stand-in goes, or
/// `longest` passed, and then fails as a resolver that gave up does. Other
/// names are looked up as usual. One at a time in a process.
class SilentResolver {
public:
    explicit SilentResolver(std::vector<std::string> names,
                            std::chrono::milliseconds longest = std::chrono::seconds(3));
    /// Lets the blocked lookups fail and waits until they returned.
    ~SilentResolver();
    SilentResolver(const SilentResolver&) = delete;
    SilentResolver& operator=(const SilentResolver&) = delete;

    /// Lookups of the names that started so far.
    std::size_t lookups() const;
};

}  // namespace velotra::testing
