#pragma once

#include <velotra/core/Lib/Insight/Domain/MivoInsightEvent.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <string>

namespace velotra {

class MivoInsightEventRepository {
public:
    virtual ~MivoInsightEventRepository() = default;
    /// saveEvent: stores the event unless its type is filtered; "YES" once stored,
    /// completion without a value when filtered.
    virtual platform::Signal<std::string> saveEvent(const MivoInsightEvent& event) = 0;
};

}  // namespace velotra
