#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Point/MivoPointRepository.h>

#include <memory>

namespace velotra {

/// The point queries of the facade and the points dialog.
class VELOTRA_EXPORT MivoPointUseCase {
public:
    /// `initWithRepository:`
    explicit MivoPointUseCase(std::shared_ptr<MivoPointRepository> repository);

    /// `getBalance`: the user's points; fails with a platform error.
    platform::Signal<std::int64_t> getBalance() const;
    /// `getAppConfig`: the app's redemption settings; fails with a platform error.
    platform::Signal<MivoPointAppConfig> getAppConfig() const;

private:
    std::shared_ptr<MivoPointRepository> repository_;
};

}  // namespace velotra
