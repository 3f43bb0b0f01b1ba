#include <velotra/native/UI/VLTNibRegistry.h>

#include <velotra/core/Utils/VLTLog.h>

#include <map>
#include <mutex>

namespace velotra {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, VLTNibRegistry::Builder> builders;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void VLTNibRegistry::registerNib(const std::string& name, Builder builder) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (builder)
        r.builders[name] = std::move(builder);
    else
        r.builders.erase(name);
}

void VLTNibRegistry::registerIfAbsent(const std::string& name, Builder builder) {
    if (!builder) return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.builders.emplace(name, std::move(builder));
}

bool VLTNibRegistry::hasNib(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.builders.count(name) != 0;
}

std::vector<std::shared_ptr<platform::View>> VLTNibRegistry::load(const std::string& name, platform::View& owner) {
    Builder builder;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.builders.find(name);
        if (it != r.builders.end()) builder = it->second;
    }
    if (!builder) {
        VLTLog("No layout is registered under the name " + name + ".");
        return {};
    }
    return builder(owner);
}

}  // namespace velotra
