#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace velotra::platform {

/// The advertising identifier and the identifier for the vendor, as UUID text
/// in upper case ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
/// Installed through Services::advertisingIdentifiers(). Thread-safe.
///
/// - Identifier for the vendor: stable for the host app. Generated once and
///   kept in the file "vendor-id" of the data directory (mode 0600, created
///   atomically: the first writer wins and every later reader sees its value).
///   When the file cannot be written, a value made for this object is kept in
///   memory and a log line says so.
/// - Advertising identifier: all zeros unless tracking is authorised
///   (TrackingAuthorization), as a phone answers; when authorised, a value kept
///   in the file "advertising-id" the same way.
/// Set values replace both (tests, or a host that knows better).
class VELOTRAPLATFORM_EXPORT AdvertisingIdentifiers {
public:
    static constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

    /// `directory`: where the files are kept; nil means platform::dataDirectory(),
    /// read at the first use.
    explicit AdvertisingIdentifiers(std::optional<std::filesystem::path> directory = std::nullopt);
    virtual ~AdvertisingIdentifiers() = default;
    AdvertisingIdentifiers(const AdvertisingIdentifiers&) = delete;
    AdvertisingIdentifiers& operator=(const AdvertisingIdentifiers&) = delete;

    virtual std::string advertisingIdentifier() const;
    virtual std::string identifierForVendor() const;

    /// nullopt goes back to the default behaviour.
    void setAdvertisingIdentifier(std::optional<std::string> value);
    void setIdentifierForVendor(std::optional<std::string> value);

    /// A new random (version 4) UUID in upper case.
    static std::string makeUuid();
    /// Whether the text is a UUID in the 8-4-4-4-12 hexadecimal form.
    static bool isUuidText(const std::string& text);

private:
    std::string persistent(const char* fileName, std::optional<std::string>& cache) const;

    std::optional<std::filesystem::path> directory_;
    mutable std::mutex mutex_;
    std::optional<std::string> advertisingOverride_;
    std::optional<std::string> vendorOverride_;
    mutable std::optional<std::string> advertisingCache_;
    mutable std::optional<std::string> vendorCache_;
};

}  // namespace velotra::platform
