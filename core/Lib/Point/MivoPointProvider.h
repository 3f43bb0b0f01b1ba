#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Point/MivoPointUseCase.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>

namespace velotra {

/// Builds the point module once: service API on the request, repository on
/// the service API, use case on the repository.
class VELOTRA_EXPORT MivoPointProvider {
public:
    /// `initWithVLTRequest:` (a request on the point service base address);
    /// the use case reads who is signed in from `hostFacts`.
    explicit MivoPointProvider(std::shared_ptr<VLTRequest> request, VLTHostFacts hostFacts = {});

    /// `getPointUseCase`: the one use case.
    std::shared_ptr<MivoPointUseCase> getPointUseCase() const { return useCase_; }

private:
    std::shared_ptr<MivoPointUseCase> useCase_;
};

}  // namespace velotra
