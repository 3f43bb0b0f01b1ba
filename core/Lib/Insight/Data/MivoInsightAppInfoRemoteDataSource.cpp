/*
 * Fetches the app info by calling the service API's SDK-init for the unit and wrapping the JSON
 * reply in a MivoInsightAppInfo. A missing API client or a reply that is not a JSON object yields
 * a failed signal instead.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightAppInfoRemoteDataSource.h>

#include <velotra/core/Lib/Insight/Network/QuorelleServiceApi.h>

namespace velotra {

MivoInsightAppInfoRemoteDataSource::MivoInsightAppInfoRemoteDataSource(std::shared_ptr<QuorelleServiceApi> serviceApi)
    : serviceApi_(std::move(serviceApi)) {}

platform::Signal<std::shared_ptr<MivoInsightAppInfo>> MivoInsightAppInfoRemoteDataSource::getAppInfo(
    const std::string& unitId) {
    using Result = platform::Signal<std::shared_ptr<MivoInsightAppInfo>>;
    // Fails at once rather than dereferencing a null client.
    if (!serviceApi_) return Result::failure(platform::Error("No screen-service client.", 0));
    return serviceApi_->initializeSdk(unitId).flatMap([](const Json& reply) {
        if (!reply.is_object()) return Result::failure(platform::Error("The app-info reply is not an object.", 0));
        return Result::just(std::make_shared<MivoInsightAppInfo>(reply));
    });
}

}  // namespace velotra
