#pragma once

#include <VelotraWebInterfaceExport.h>

#include <string>

namespace velotra {

/// What the web-page bridge needs of the host's web view: running a script in
/// the page. The host's web view (or a small adapter it owns) implements it.
class VELOTRAWEBINTERFACE_EXPORT VLTWebScriptTarget {
public:
    virtual ~VLTWebScriptTarget() = default;

    /// `evaluateJavaScript:completionHandler:`: runs `script` in the page; the
    /// result and any error are of no interest to the bridge.
    virtual void evaluateJavaScript(const std::string& script) = 0;
};

}  // namespace velotra
