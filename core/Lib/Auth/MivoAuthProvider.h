#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Auth/MivoAuthUseCase.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Services/KeyValueStore.h>

#include <memory>

namespace velotra {

/// Builds the auth module once: the local source on the shared store, the
/// remote source on the request, the repository on both and the use case on it.
class VELOTRA_EXPORT MivoAuthProvider {
public:
    /// `initWithUserDefaults:request:` (a request on the auth service base address).
    MivoAuthProvider(std::shared_ptr<platform::KeyValueStore> userDefaults, std::shared_ptr<VLTRequest> request);

    /// `getAuthUseCase`: the one use case.
    std::shared_ptr<MivoAuthUseCase> getAuthUseCase() const { return useCase_; }

private:
    std::shared_ptr<MivoAuthUseCase> useCase_;
};

}  // namespace velotra
