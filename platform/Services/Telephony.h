#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <mutex>
#include <optional>
#include <string>

namespace velotra::platform {

/// The subscriber's cellular provider as the SIM describes it; each field may be missing.
struct VELOTRAPLATFORM_EXPORT CarrierRecord {
    std::optional<std::string> name;
    std::optional<std::string> mobileCountryCode;
    std::optional<std::string> mobileNetworkCode;
};

/// Radio access technology of the current cellular link.
enum class RadioAccessTechnology {
    GPRS,
    Edge,
    WCDMA,
    HSDPA,
    HSUPA,
    CDMA1x,
    CDMAEVDORev0,
    CDMAEVDORevA,
    CDMAEVDORevB,
    EHRPD,
    LTE,
    NRNonStandalone,
    NR,
};

/// The telephony service: carrier record and radio technology. A Linux machine
/// has neither, so both are absent unless set (tests, or a host that knows).
/// Thread-safe. Installed through Services::telephony().
class VELOTRAPLATFORM_EXPORT Telephony {
public:
    Telephony() = default;
    virtual ~Telephony() = default;
    Telephony(const Telephony&) = delete;
    Telephony& operator=(const Telephony&) = delete;

    /// Nil when there is no provider record (no SIM).
    virtual std::optional<CarrierRecord> carrier() const;
    /// Nil when there is no cellular link.
    virtual std::optional<RadioAccessTechnology> currentRadioAccessTechnology() const;

    void setCarrier(std::optional<CarrierRecord> carrier);
    void setCurrentRadioAccessTechnology(std::optional<RadioAccessTechnology> technology);

private:
    mutable std::mutex mutex_;
    std::optional<CarrierRecord> carrier_;
    std::optional<RadioAccessTechnology> technology_;
};

}  // namespace velotra::platform
