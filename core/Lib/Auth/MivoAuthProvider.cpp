/*
 * Wires the auth module from the bottom up: the store goes into the local source, the request into
 * the remote source, both sources into the repository, and the repository into the single use case
 * that getAuthUseCase hands out.
 */
#include <velotra/core/Lib/Auth/MivoAuthProvider.h>

#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>
#include <velotra/core/Lib/Auth/MivoAuthRemoteDataSource.h>
#include <velotra/core/Lib/Auth/MivoAuthRepositoryImpl.h>

namespace velotra {

MivoAuthProvider::MivoAuthProvider(std::shared_ptr<platform::KeyValueStore> userDefaults,
                                   std::shared_ptr<VLTRequest> request)
    : useCase_(std::make_shared<MivoAuthUseCase>(std::make_shared<MivoAuthRepositoryImpl>(
          std::make_shared<MivoAuthLocalDataSource>(std::move(userDefaults)),
          std::make_shared<MivoAuthRemoteDataSource>(std::move(request))))) {}

}  // namespace velotra
