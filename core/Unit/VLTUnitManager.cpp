#include <velotra/core/Unit/VLTUnitManager.h>


namespace velotra {

VLTUnitManager::VLTUnitManager(std::string unitId, std::shared_ptr<MivoUnitUseCase> useCase)
    : unitId_(std::move(unitId)),
      useCase_(std::move(useCase)),
      defaultSetting_(std::make_shared<const VLTUnitSetting>()),
      current_(defaultSetting_) {}

// managerForUnitId(unitId) is the composition root's (core/DependencyInjection/VelotraInternalDefaults.cpp).

std::shared_ptr<VLTUnitManager> VLTUnitManager::managerForUnitId(std::string unitId,
                                                                 std::shared_ptr<MivoUnitUseCase> useCase) {
    std::shared_ptr<VLTUnitManager> manager(new VLTUnitManager(std::move(unitId), std::move(useCase)));
    manager->fetch();
    return manager;
}

std::shared_ptr<const VLTUnitSetting> VLTUnitManager::setting() {
    std::shared_ptr<const VLTUnitSetting> current;
    {
        std::lock_guard lock(mutex_);
        current = current_;
    }
    if (current == defaultSetting_) fetch();
    return current;
}

void VLTUnitManager::fetch() {
    if (!useCase_) return;
    std::weak_ptr<VLTUnitManager> weak = weak_from_this();
    // A failure leaves the current setting as it is: the default stays the
    // default, and settings already fetched are kept.
    useCase_->getUnitSetting(unitId_).subscribe([weak](const MivoUnitSetting& fetched) {
        if (auto self = weak.lock()) self->apply(fetched);
    });
}

namespace {

// A negative ratio means nothing: it reads as the 1:1 default, not as 0
// (which would put every ad of a page before its articles).
std::uint64_t readRatio(const Json& ratio, std::string_view key) {
    const std::int64_t value = json::readInt64(ratio, key);
    return value < 0 ? 1 : static_cast<std::uint64_t>(value);
}

}  // namespace

void VLTUnitManager::apply(const MivoUnitSetting& fetched) {
    std::shared_ptr<const VLTUnitSetting> next;
    const Json& ratio = fetched.feedRatio;
    if (ratio.is_null()) {
        next = std::make_shared<const VLTUnitSetting>(0, 0);
    } else if (ratio.is_object()) {
        next = std::make_shared<const VLTUnitSetting>(readRatio(ratio, "ad"), readRatio(ratio, "content"));
    } else {
        // "feed_ratio" of another kind: an unusable reply, handled as a failed
        // fetch (no log line, the current setting stays).
        return;
    }
    std::lock_guard lock(mutex_);
    current_ = std::move(next);
}

}  // namespace velotra
