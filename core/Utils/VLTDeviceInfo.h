#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// The device facts behind every request's default parameters and headers,
/// read together (VLTDeviceInfo::cachedFacts). The network type is not among
/// them: it is read for every request.
struct VELOTRA_EXPORT VLTDeviceFacts {
    std::string modelIdentifier;
    std::string osVersion;
    std::string screenResolution;
    std::string userAgent;
    std::optional<std::string> language;
    std::string locale;
    std::string timezone;
    std::optional<std::string> carrier;
    std::string mccMnc;
};

/// The kit's picture of the device, for the default parameters and headers of
/// every request and for host web pages. The single operations keep nothing:
/// each asks the platform services when it is called, so a change of network,
/// locale or carrier shows in the next answer. Callable from any thread.
class VELOTRA_EXPORT VLTDeviceInfo {
public:
    VLTDeviceInfo() = delete;

    /// The facts of VLTDeviceFacts, read once and kept for the requests that
    /// follow: read again as soon as the platform layer says a fact changed
    /// (a facility installed, a fact set) and otherwise at most
    /// kFactsLifetime after the last read, which bounds how late a change made
    /// outside the kit (time zone, locale, system update) shows.
    static std::shared_ptr<const VLTDeviceFacts> cachedFacts();
    static constexpr double kFactsLifetimeSeconds = 1.0;

    /// $SIMULATOR_MODEL_IDENTIFIER when set, else the machine field of uname;
    /// "unknown" when reading fails.
    static std::string modelIdentifier();

    /// The system version of the device.
    static std::string osVersion();

    /// "<width>x<height>" of the main screen in pixels: points times scale,
    /// each truncated toward zero ("750x1334").
    static std::string screenResolution();

    /// "wifi", "2G", "3G", "4G", "wwan" or "unknown".
    static std::string networkType();

    /// "<kit name>/<kit version> (<kit build>) <app id>/<app version> (<app build>) <model>/<os version>".
    static std::string userAgent();

    /// The current locale's language code; nil when the locale has none.
    static std::optional<std::string> language();

    /// The current locale identifier ("en_US").
    static std::string locale();

    /// The system time zone's name ("Asia/Seoul").
    static std::string timezone();

    /// The cellular provider's name; "unknown" without a provider record, nil
    /// for a provider without a name.
    static std::optional<std::string> carrier();

    /// Mobile country code followed by mobile network code; "unknown" unless both are known.
    static std::string mccMnc();

    /// "device_name", "resolution", "os_version", "mcc_mnc", "carrier",
    /// "timezone". A nil carrier leaves its key out.
    static Json toDictionary();
};

}  // namespace velotra
