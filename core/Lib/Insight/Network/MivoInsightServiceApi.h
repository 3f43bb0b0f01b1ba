#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Insight/Network/MivoInsightSaveEventRequest.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightSaveEventResponse.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <optional>
#include <string>

namespace velotra {

/// The analytics event service.
class VELOTRA_EXPORT MivoInsightServiceApi {
public:
    virtual ~MivoInsightServiceApi() = default;
    /// saveEvents:apiKey: uploads one batch with the "x-api-key" header.
    virtual platform::Signal<MivoInsightSaveEventResponse> saveEvents(const MivoInsightSaveEventRequest& request,
                                                                      const std::optional<std::string>& apiKey) = 0;
};

}  // namespace velotra
