#pragma once

#include <velotra/core/Lib/Insight/Data/MivoInsightEventDTO.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velotra {

/// A place events are loaded from, saved to and deleted from: the local store,
/// or the upload service (which only saves).
class MivoInsightEventDataSource {
public:
    using DTOs = std::vector<MivoInsightEventDTO>;

    virtual ~MivoInsightEventDataSource() = default;

    /// loadEvents: the events the source holds (the local store: those inside
    /// the upload window, up to its load limit).
    virtual platform::Signal<DTOs> loadEvents() = 0;
    /// saveEvent: stores (or uploads) one event; the value is the source's answer.
    virtual platform::Signal<std::string> saveEvent(const MivoInsightEventDTO& event) = 0;
    /// saveEvents: stores (or uploads) the events together; the value is the
    /// source's answer ("YES"/"NO" from the upload service).
    virtual platform::Signal<std::string> saveEvents(const DTOs& events) = 0;
    /// deleteEvents: removes the stored events that the list names.
    virtual platform::Signal<std::string> deleteEvents(const DTOs& events) = 0;

    /// How many events loadEvents() would give, counting no further than `atMost`.
    /// By default it loads them and counts.
    virtual platform::Signal<std::int32_t> countEvents(std::int32_t atMost);

    /// The events to upload next, taken from loadEvents() and held for the
    /// caller until it deletes or releases them, so that no other holder of
    /// the same store (another process of the app) takes them meanwhile. A
    /// source that nothing else shares gives loadEvents() and holds nothing.
    virtual platform::Signal<DTOs> claimEvents();
    /// Gives the claimed events back, for the next claim to take; "YES".
    virtual platform::Signal<std::string> releaseEvents(const DTOs& events);
};

}  // namespace velotra
