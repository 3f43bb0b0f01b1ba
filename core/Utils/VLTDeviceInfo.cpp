/*
 * Reads device, network, locale and carrier facts from the installed platform services and turns
 * them into the strings that requests and host web pages use. Each single reader asks the services
 * on every call. Two readers keep caches that live for the process: networkType, keyed by the
 * platform facts generation, and cachedFacts, keyed by that generation and a short lifetime.
 * cachedFacts and toDictionary are both built from the single readers, so a fallback such as
 * "unknown" in one reader shows up in both.
 */
#include <velotra/core/Utils/VLTDeviceInfo.h>

#include <velotra/core/Utils/VLTCoreBundle.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/core/Utils/VLTReachability.h>
#include <velotra/platform/Services/FactsGeneration.h>
#include <velotra/platform/Services/Services.h>

#include <chrono>
#include <mutex>

#include <cmath>
#include <exception>
#include <limits>

namespace velotra {
namespace {

// Points times scale, truncated toward zero and saturated to int's range.
int pixels(double points, double scale) {
    // For example, 414.5 points at scale 3 give 1243.5, which becomes 1243; the tests show that
    // 1e12 becomes 2147483647 and NaN becomes 0.
    return json::saturatingCast<int>(points * scale);
}

}  // namespace

std::string VLTDeviceInfo::modelIdentifier() {
    // Any exception from the device service while reading the model becomes "unknown". The other
    // readers in this file catch nothing.
    try {
        return platform::Services::device()->modelIdentifier();
    } catch (...) {
        return "unknown";
    }
}

std::string VLTDeviceInfo::osVersion() {
    return platform::Services::device()->systemVersion();
}

std::string VLTDeviceInfo::screenResolution() {
    // Width and height are scaled by the same factor: 390 by 844 points at scale 3 give
    // "1170x2532".
    auto screen = platform::Services::device()->mainScreen();
    return std::to_string(pixels(screen.width, screen.scale)) + "x" +
           std::to_string(pixels(screen.height, screen.scale));
}

namespace {

// Declared ahead so that networkType can call it; it is defined further down, in a second
// anonymous namespace.
std::string readNetworkType();

}  // namespace

std::string VLTDeviceInfo::networkType() {
    // Read again only when the system or the platform layer reported a change
    // (reachability, telephony, a facility replaced), not on every request.
    struct Cache {
        std::mutex mutex;
        std::optional<std::string> value;
        std::uint64_t generation = 0;
    };
    // The cache is never destroyed, so calls made while static objects are being torn down still
    // find it.
    static Cache* cache = new Cache();  // lives for the process
    // Without change reports, a cached value could not be known to be stale, so every call reads
    // afresh.
    if (!platform::facts::networkChangesReported()) return readNetworkType();
    // Taken before the read: a change during the read is read again next time.
    const std::uint64_t generation = platform::facts::generation();
    {
        std::lock_guard lock(cache->mutex);
        // A hit needs both a stored value and a matching generation; the first call has no value
        // yet.
        if (cache->value && cache->generation == generation) return *cache->value;
    }
    // The read happens outside the lock, so two callers may both read; the last one to store wins.
    std::string value = readNetworkType();
    std::lock_guard lock(cache->mutex);
    cache->value = value;
    cache->generation = generation;
    return value;
}

namespace {

std::string readNetworkType() {
    auto reachability = VLTReachability::reachabilityForInternetConnection();
    // A missing reachability object counts as not reachable, which ends in "unknown".
    auto status = reachability ? reachability->currentReachabilityStatus() : VLTNotReachable;
    if (status == VLTReachableViaWiFi) return "wifi";
    // Any status other than Wi-Fi or cellular, such as not reachable, answers "unknown" without
    // asking the telephony service.
    if (status != VLTReachableViaWWAN) return "unknown";

    using Rat = platform::RadioAccessTechnology;
    auto technology = platform::Services::telephony()->currentRadioAccessTechnology();
    // A cellular connection whose technology cannot be read is reported only as "wwan".
    if (!technology) return "wwan";
    switch (*technology) {
        case Rat::GPRS:
        case Rat::Edge:
        case Rat::CDMA1x:
            return "2G";
        case Rat::WCDMA:
        case Rat::HSDPA:
        case Rat::HSUPA:
        case Rat::CDMAEVDORev0:
        case Rat::CDMAEVDORevA:
        case Rat::CDMAEVDORevB:
        case Rat::EHRPD:
            return "3G";
        case Rat::LTE:
            return "4G";
        // Technologies without a case here, such as NR in the tests, fall back to "wwan".
        default:
            return "wwan";
    }
}

}  // namespace

std::string VLTDeviceInfo::userAgent() {
    // The first call may register the built-in record, so a record registered later under
    // kIdentifier changes this prefix.
    auto kit = VLTCoreBundle::info();
    auto app = platform::Services::bundles()->mainBundle();
    return kit.name + "/" + kit.shortVersionString + " (" + kit.bundleVersion + ") " + app.identifier + "/" +
           app.shortVersionString + " (" + app.bundleVersion + ") " + modelIdentifier() + "/" + osVersion();
}

std::optional<std::string> VLTDeviceInfo::language() {
    return platform::Services::device()->languageCode();
}

std::string VLTDeviceInfo::locale() {
    return platform::Services::device()->localeIdentifier();
}

std::string VLTDeviceInfo::timezone() {
    return platform::Services::device()->timeZoneName();
}

std::optional<std::string> VLTDeviceInfo::carrier() {
    auto record = platform::Services::telephony()->carrier();
    // No record at all gives the string "unknown", while a record without a name gives nullopt.
    // toDictionary keeps the first and drops the key for the second.
    if (!record) return std::string("unknown");
    return record->name;
}

std::string VLTDeviceInfo::mccMnc() {
    auto record = platform::Services::telephony()->carrier();
    if (!record || !record->mobileCountryCode || !record->mobileNetworkCode) return "unknown";
    // The two codes are joined with no separator: "450" and "05" give "45005".
    return *record->mobileCountryCode + *record->mobileNetworkCode;
}

std::shared_ptr<const VLTDeviceFacts> VLTDeviceInfo::cachedFacts() {
    using Steady = std::chrono::steady_clock;
    struct Cache {
        std::mutex mutex;
        std::shared_ptr<const VLTDeviceFacts> facts;
        std::uint64_t generation = 0;
        Steady::time_point readAt;
    };
    static Cache* cache = new Cache();  // lives for the process
    // The lifetime of 1.0 seconds is converted to steady-clock ticks so it can be compared with
    // time-point differences.
    const auto lifetime = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(kFactsLifetimeSeconds));
    // The lock is held across the whole read, so concurrent callers wait and then share one result
    // instead of reading the services twice.
    std::lock_guard lock(cache->mutex);
    const std::uint64_t generation = platform::facts::generation();
    const auto now = Steady::now();
    // A reuse needs a stored snapshot, an unchanged generation and an age under the lifetime;
    // failing any one of these rebuilds the snapshot.
    if (cache->facts && cache->generation == generation && now - cache->readAt < lifetime) return cache->facts;
    auto facts = std::make_shared<VLTDeviceFacts>();
    facts->modelIdentifier = modelIdentifier();
    facts->osVersion = osVersion();
    facts->screenResolution = screenResolution();
    facts->userAgent = userAgent();
    facts->language = language();
    facts->locale = locale();
    facts->timezone = timezone();
    facts->carrier = carrier();
    facts->mccMnc = mccMnc();
    // Callers still holding the previous pointer keep that snapshot unchanged, because stored
    // facts are const and are replaced, never edited.
    cache->facts = std::move(facts);
    cache->generation = generation;
    cache->readAt = now;
    return cache->facts;
}

Json VLTDeviceInfo::toDictionary() {
    // Built afresh from the single readers on each call; it does not use cachedFacts.
    Json d = Json::object();
    d["device_name"] = modelIdentifier();
    d["resolution"] = screenResolution();
    d["os_version"] = osVersion();
    d["mcc_mnc"] = mccMnc();
    // Only a nullopt carrier (a record without a name) leaves the key out; a missing record still
    // writes "unknown".
    if (auto c = carrier()) d["carrier"] = *c;
    d["timezone"] = timezone();
    return d;
}

}  // namespace velotra
