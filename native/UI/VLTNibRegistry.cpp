/*
 * Keeps one process-wide map from layout names to builders. registerNib replaces an entry, or
 * erases it when given an empty builder; registerIfAbsent only fills a free name; load runs the
 * named builder for its owner. Each public entry point checks the main thread first, and
 * forgetLayouts empties the map.
 */
#include <velotra/native/UI/VLTNibRegistry.h>

#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/MainThread.h>

#include <map>

namespace velotra {

namespace {
std::map<std::string, VLTNibRegistry::Builder>& builders() {
    // Made on first use, so a registration from another static initializer still finds the map
    // built.
    static auto* registered = new std::map<std::string, VLTNibRegistry::Builder>();  // lives for the process
    return *registered;
}
}  // namespace

void VLTNibRegistry::registerNib(const std::string& name, Builder builder) {
    platform::checkMainThread("VLTNibRegistry::registerNib");
    if (builder)
        builders()[name] = std::move(builder);
    else
        builders().erase(name);
}

void VLTNibRegistry::registerIfAbsent(const std::string& name, Builder builder) {
    platform::checkMainThread("VLTNibRegistry::registerIfAbsent");
    // Unlike registerNib, an empty builder here is ignored rather than erasing the name.
    if (!builder) return;
    // emplace leaves an existing entry untouched, so whatever registered the name first keeps it.
    builders().emplace(name, std::move(builder));
}

bool VLTNibRegistry::hasNib(const std::string& name) {
    platform::checkMainThread("VLTNibRegistry::hasNib");
    return builders().count(name) != 0;
}

std::vector<std::shared_ptr<platform::View>> VLTNibRegistry::load(const std::string& name, platform::View& owner) {
    platform::checkMainThread("VLTNibRegistry::load");
    auto found = builders().find(name);
    // An unknown name gives an empty view list, so the caller gets no top-level views and no
    // outlets are connected.
    if (found == builders().end() || !found->second) {
        VLTLog("No layout is registered under the name " + name + ".");
        return {};
    }
    // A copy: the builder may register layouts itself.
    const Builder builder = found->second;
    return builder(owner);
}

void VLTNibRegistry::forgetLayouts() {
    builders().clear();
}

}  // namespace velotra
