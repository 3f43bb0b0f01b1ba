#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Unit/MivoUnitUseCase.h>
#include <velotra/core/Unit/VLTUnitSetting.h>

#include <memory>
#include <mutex>
#include <string>

namespace velotra {

/// The settings of one ad unit, fetched from the campaign API as soon as the
/// manager is made. Until a fetch succeeds it answers the 1:1 default and asks
/// again on each read. A failed fetch never replaces settings already fetched.
///
/// Fetch results arrive on the main queue; reading from any thread is safe.
class VELOTRA_EXPORT VLTUnitManager : public std::enable_shared_from_this<VLTUnitManager> {
public:
    /// `managerForUnitId:` (also `initWithUnitId:`): a new manager on the
    /// kit's provider's unit use case; starts a fetch at once. An empty unit id is
    /// refused by the service (no request is sent) and the default stays.
    static std::shared_ptr<VLTUnitManager> managerForUnitId(std::string unitId);

    /// A manager on the given use case; starts a fetch at once.
    static std::shared_ptr<VLTUnitManager> managerForUnitId(std::string unitId,
                                                            std::shared_ptr<MivoUnitUseCase> useCase);

    VLTUnitManager(const VLTUnitManager&) = delete;
    VLTUnitManager& operator=(const VLTUnitManager&) = delete;

    const std::string& unitId() const { return unitId_; }

    /// `setting`: the current setting. While it is still the default object,
    /// first starts another fetch and then returns the default (the fetch
    /// answers later).
    std::shared_ptr<const VLTUnitSetting> setting();

    /// The 1:1 setting made at creation.
    std::shared_ptr<const VLTUnitSetting> defaultSetting() const { return defaultSetting_; }

    /// `fetch`: asks the use case for the unit's settings.
    void fetch();

private:
    VLTUnitManager(std::string unitId, std::shared_ptr<MivoUnitUseCase> useCase);
    void apply(const MivoUnitSetting& fetched);

    const std::string unitId_;
    const std::shared_ptr<MivoUnitUseCase> useCase_;
    const std::shared_ptr<const VLTUnitSetting> defaultSetting_;
    mutable std::mutex mutex_;
    std::shared_ptr<const VLTUnitSetting> current_;
};

}  // namespace velotra
