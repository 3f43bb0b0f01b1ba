#include "core/Lib/Point/MivoPointProvider.h"

#include "core/Lib/Point/MivoPointRepositoryImpl.h"
#include "core/Lib/Point/MivoPointServiceApiVLTRequestImpl.h"

namespace velotra {

MivoPointProvider::MivoPointProvider(std::shared_ptr<VLTRequest> request)
    : useCase_(std::make_shared<MivoPointUseCase>(std::make_shared<MivoPointRepositoryImpl>(
          std::make_shared<MivoPointServiceApiVLTRequestImpl>(std::move(request))))) {}

}  // namespace velotra
