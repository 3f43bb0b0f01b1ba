/*
 * Stores the host's analytics settings as given; the static factory makes the same object behind a
 * shared pointer, for the provider and the facade to share.
 */
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>

namespace velotra {

MivoInsightConfig::MivoInsightConfig(std::int32_t version, std::string unitId, std::string databaseName)
    : version_(version), unitId_(std::move(unitId)), databaseName_(std::move(databaseName)) {}

std::shared_ptr<MivoInsightConfig> MivoInsightConfig::config(std::int32_t version, std::string unitId,
                                                             std::string databaseName) {
    return std::make_shared<MivoInsightConfig>(version, std::move(unitId), std::move(databaseName));
}

}  // namespace velotra
