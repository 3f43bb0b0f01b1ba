/*
 * Holds the main bundle and a map of registered bundles under one mutex and hands out copies. The
 * main bundle starts from processDefaults(), which is built from the executable's file name.
 */
#include <velotra/platform/Services/Bundles.h>
#include <velotra/platform/Services/FactsGeneration.h>

#include <filesystem>

namespace velotra::platform {

std::optional<std::string> BundleInfo::infoValue(const std::string& key) const {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return it->second;
}

Bundles::Bundles() : main_(processDefaults()) {}

BundleInfo Bundles::mainBundle() const {
    std::lock_guard lock(mutex_);
    return main_;
}

void Bundles::setMainBundle(BundleInfo bundle) {
    std::lock_guard lock(mutex_);
    // Only replacing the main bundle signals facts::changed(); registering a bundle does not.
    facts::changed();
    main_ = std::move(bundle);
}

void Bundles::registerBundle(BundleInfo bundle) {
    std::lock_guard lock(mutex_);
    auto id = bundle.identifier;
    registered_[id] = std::move(bundle);
}

std::optional<BundleInfo> Bundles::bundleWithIdentifier(const std::string& identifier) const {
    std::lock_guard lock(mutex_);
    // Registered bundles are searched first, so one registered under the main bundle's identifier
    // hides main_.
    if (auto it = registered_.find(identifier); it != registered_.end()) return it->second;
    if (main_.identifier == identifier) return main_;
    return std::nullopt;
}

BundleInfo Bundles::processDefaults() {
    BundleInfo b;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the name is empty and falls back to "app" below.
    b.name = ec ? std::string() : exe.filename().string();
    if (b.name.empty()) b.name = "app";
    std::string id = "local.";
    for (char c : b.name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        // For example, an executable named "my app_2" gives the identifier "local.my-app-2".
        id.push_back(ok ? c : '-');
    }
    b.identifier = id;
    b.shortVersionString = "1.0";
    b.bundleVersion = "1";
    return b;
}

}  // namespace velotra::platform
