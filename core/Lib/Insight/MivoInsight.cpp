/*
 * Turns track calls into stored events: each overload fills in the missing attributes or unit id
 * and ends in the four-argument form, which stamps the time, builds the event and hands it to the
 * save use case. Failures are only logged, never returned.
 */
#include <velotra/core/Lib/Insight/MivoInsight.h>

#include <velotra/core/Lib/Insight/Domain/MivoInsightSaveEventUseCase.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Services/Services.h>

#include <chrono>
#include <exception>

namespace velotra {

MivoInsight::MivoInsight(std::shared_ptr<MivoInsightConfig> config,
                         std::shared_ptr<MivoInsightSaveEventUseCase> saveEventUseCase)
    : config_(std::move(config)), saveEventUseCase_(std::move(saveEventUseCase)) {}

std::shared_ptr<MivoInsight> MivoInsight::insight(std::shared_ptr<MivoInsightConfig> config,
                                                  std::shared_ptr<MivoInsightSaveEventUseCase> saveEventUseCase) {
    return std::make_shared<MivoInsight>(std::move(config), std::move(saveEventUseCase));
}

void MivoInsight::trackEvent(const std::string& type, const std::string& name) {
    // A default Json is null, which the event treats as no attributes; without a configuration the
    // unit id is empty.
    trackEvent(type, name, Json(), config_ ? config_->unitId() : std::string());
}

void MivoInsight::trackEvent(const std::string& type, const std::string& name, const Json& attributes) {
    trackEvent(type, name, attributes, config_ ? config_->unitId() : std::string());
}

void MivoInsight::trackEvent(const std::string& type, const std::string& name, const std::string& unitId) {
    trackEvent(type, name, Json(), unitId);
}

void MivoInsight::trackEvent(const std::string& type, const std::string& name, const char* unitId) {
    // A null C string becomes an empty unit id rather than being turned into a string.
    trackEvent(type, name, Json(), std::string(unitId ? unitId : ""));
}

void MivoInsight::trackEvent(const std::string& type, const std::string& name, const Json& attributes,
                             const std::string& unitId) {
    if (!saveEventUseCase_) {
        VLTLogAlways("Insight event dropped: no save use case");
        return;
    }
    try {
        const auto since1970 = platform::Services::clock()->now().time_since_epoch();
        // Truncated to whole seconds, so events tracked within the same second share one
        // created_at.
        const std::int64_t createdAt = std::chrono::duration_cast<std::chrono::seconds>(since1970).count();
        // The store write happens inside execute(); its outcome is logged below it.
        saveEventUseCase_->execute(MivoInsightEvent(unitId, type, name, attributes, createdAt))
            .subscribe({}, [](const platform::Error& error) { VLTLogAlways("Insight save failed: " + error.domain); });
    } catch (const std::exception& e) {
        // Anything thrown while timing, building or saving the event ends here as a log line, so a
        // track call never throws to the host.
        VLTLogAlways(std::string("Insight event dropped: ") + e.what());
    }
}

}  // namespace velotra
