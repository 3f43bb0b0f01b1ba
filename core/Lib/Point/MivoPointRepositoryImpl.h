#pragma once

#include <velotra/core/Lib/Point/MivoPointRepository.h>
#include <velotra/core/Lib/Point/MivoPointServiceApi.h>

#include <memory>

namespace velotra {

/// The point repository over the service API (each operation forwards).
class MivoPointRepositoryImpl : public MivoPointRepository {
public:
    /// `initWithServiceApi:`
    explicit MivoPointRepositoryImpl(std::shared_ptr<MivoPointServiceApi> serviceApi);

    platform::Signal<std::int64_t> getBalance() override;
    platform::Signal<MivoPointAppConfig> getAppConfig() override;

private:
    std::shared_ptr<MivoPointServiceApi> serviceApi_;
};

}  // namespace velotra
