#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <string>

namespace velotra {

/// The screen service, as the analytics module uses it.
class VELOTRA_EXPORT QuorelleServiceApi {
public:
    virtual ~QuorelleServiceApi() = default;
    /// initializeSdkWithUnitId: the SDK-init reply, a JSON object.
    virtual platform::Signal<Json> initializeSdk(const std::string& unitId) = 0;
};

}  // namespace velotra
