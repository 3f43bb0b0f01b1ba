#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>

#include <memory>
#include <string>

namespace velotra {

class MivoInsightConfig;
class MivoInsightSaveEventUseCase;

/// The analytics facade: records events by type and name. Each call stores the
/// event on the calling thread before it returns (unless its type is on the
/// server's filter list); uploads follow on their own. Nothing is reported to
/// the caller: store and upload failures are logged. Callable from any thread.
class VELOTRA_EXPORT MivoInsight {
public:
    /// initWithConfig:saveEventUseCase: (also insightWithConfig:saveEventUseCase:)
    MivoInsight(std::shared_ptr<MivoInsightConfig> config, std::shared_ptr<MivoInsightSaveEventUseCase> saveEventUseCase);

    static std::shared_ptr<MivoInsight> insight(std::shared_ptr<MivoInsightConfig> config,
                                                std::shared_ptr<MivoInsightSaveEventUseCase> saveEventUseCase);

    /// trackEventWithType:name: under the configuration's unit id.
    void trackEvent(const std::string& type, const std::string& name);
    /// trackEventWithType:name:attributes: `attributes` is a JSON object (null: none).
    void trackEvent(const std::string& type, const std::string& name, const Json& attributes);
    /// trackEventWithType:name:unitId: booked to `unitId` instead of the configuration's unit.
    void trackEvent(const std::string& type, const std::string& name, const std::string& unitId);
    void trackEvent(const std::string& type, const std::string& name, const char* unitId);
    /// trackEventWithType:name:attributes:unitId: with attributes, booked to `unitId`.
    void trackEvent(const std::string& type, const std::string& name, const Json& attributes,
                    const std::string& unitId);

    const std::shared_ptr<MivoInsightConfig>& config() const { return config_; }

private:
    std::shared_ptr<MivoInsightConfig> config_;
    std::shared_ptr<MivoInsightSaveEventUseCase> saveEventUseCase_;
};

}  // namespace velotra
