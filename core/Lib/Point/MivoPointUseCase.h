#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Point/MivoPointRepository.h>
#include <velotra/core/Models/VLTHostFacts.h>

#include <memory>

namespace velotra {

/// The point queries of the facade and the points dialog.
class VELOTRA_EXPORT MivoPointUseCase {
public:
    /// The failure of a balance that arrived for a user who is no longer the
    /// one signed in: domain kErrorDomain, code kUserChangedCode.
    static constexpr const char* kErrorDomain = "MivoPointUseCase";
    static constexpr int kUserChangedCode = 1;

    /// `initWithRepository:`. `hostFacts` tells who is signed in; without
    /// them a balance is never checked against a switch of user.
    explicit MivoPointUseCase(std::shared_ptr<MivoPointRepository> repository, VLTHostFacts hostFacts = {});

    /// `getBalance`: the user's points; fails with a platform error. A balance
    /// belongs to the user signed in when it was asked for: when another user
    /// (or nobody) is signed in as it arrives, the signal fails instead
    /// (kUserChangedCode), so no one is shown another user's points.
    platform::Signal<std::int64_t> getBalance() const;
    /// `getAppConfig`: the app's redemption settings; fails with a platform error.
    platform::Signal<MivoPointAppConfig> getAppConfig() const;

private:
    std::shared_ptr<MivoPointRepository> repository_;
    VLTHostFacts hostFacts_;
};

}  // namespace velotra
