#pragma once

#include <VelotraWebInterfaceExport.h>

#include "core/Utils/VLTJson.h"
#include "webbridge/VLTSecurityOrigin.h"

#include <string>

namespace velotra {

/// A script message as the host's web view hands it over: the name of the
/// handler it was posted to, its body, whether the page's main frame posted
/// it, and that frame's security origin.
struct VELOTRAWEBINTERFACE_EXPORT VLTScriptMessage {
    std::string name;
    Json body;
    bool isMainFrame = false;
    VLTSecurityOrigin origin;
};

}  // namespace velotra
