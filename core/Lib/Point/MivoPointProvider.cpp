/*
 * Wires the point module at construction: the request feeds the service API, which feeds the
 * repository, which together with hostFacts feeds the single use case.
 */
#include <velotra/core/Lib/Point/MivoPointProvider.h>

#include <velotra/core/Lib/Point/MivoPointRepositoryImpl.h>
#include <velotra/core/Lib/Point/MivoPointServiceApiVLTRequestImpl.h>

namespace velotra {

MivoPointProvider::MivoPointProvider(std::shared_ptr<VLTRequest> request, VLTHostFacts hostFacts)
    : useCase_(std::make_shared<MivoPointUseCase>(
          std::make_shared<MivoPointRepositoryImpl>(
              std::make_shared<MivoPointServiceApiVLTRequestImpl>(std::move(request))),
          std::move(hostFacts))) {}

}  // namespace velotra
