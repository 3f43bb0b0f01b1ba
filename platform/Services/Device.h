#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

/// The main screen in points, and how many pixels make one point.
struct VELOTRAPLATFORM_EXPORT ScreenFacts {
    double width = 390.0;
    double height = 844.0;
    double scale = 3.0;
};

/// Facts about the device the kit runs on: model, system version, screen,
/// locale, language and time zone. Each fact is read from the system on every
/// call unless a value was set (tests, or a host that knows better).
/// Thread-safe. Installed through Services::device().
///
/// Linux sources:
/// - model identifier: $SIMULATOR_MODEL_IDENTIFIER when set and not empty, else
///   the machine field of uname ("x86_64"); throws std::system_error when uname fails;
/// - system version: VERSION_ID of /etc/os-release ("12"), else the kernel
///   release from uname;
/// - screen: 390 x 844 points at scale 3.0 (there is no screen);
/// - locale identifier: the first of $LC_ALL, $LC_MESSAGES, $LANG that names a
///   locale, without encoding and modifier ("de_DE"); "C"/"POSIX"/unset give "en_US";
/// - language code: the locale identifier's language part ("de");
/// - preferred languages: $LANGUAGE (colon-separated), else the locale, as
///   language tags ("de-DE");
/// - time zone: $TZ naming a zone ("Europe/Berlin", ":Europe/Berlin" or a path
///   into the zoneinfo database), else the target of the /etc/localtime link
///   inside the zoneinfo database, else the first line of /etc/timezone, else "UTC".
class VELOTRAPLATFORM_EXPORT Device {
public:
    /// `systemRoot` is where /etc is looked for ("/" for the real system).
    explicit Device(std::filesystem::path systemRoot = "/");
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual std::string modelIdentifier() const;
    virtual std::string systemVersion() const;
    virtual ScreenFacts mainScreen() const;
    virtual std::string localeIdentifier() const;
    /// Nil when the locale names no language.
    virtual std::optional<std::string> languageCode() const;
    virtual std::vector<std::string> preferredLanguages() const;
    virtual std::string timeZoneName() const;

    /// Set values replace what the system says; nullopt goes back to the system.
    void setModelIdentifier(std::optional<std::string> value);
    void setSystemVersion(std::optional<std::string> value);
    void setMainScreen(std::optional<ScreenFacts> value);
    void setLocaleIdentifier(std::optional<std::string> value);
    /// Here nil is an answer of its own (a locale without language);
    /// useSystemLanguageCode() goes back to the system.
    void setLanguageCode(std::optional<std::string> value);
    void useSystemLanguageCode();
    void setPreferredLanguages(std::optional<std::vector<std::string>> value);
    void setTimeZoneName(std::optional<std::string> value);

private:
    // The file's identity and times when a read of an os-release file found `versionId`.
    struct ReleaseMemo {
        std::size_t file = 0;  // index into releaseFiles_
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        std::optional<std::string> versionId;
    };
    std::optional<std::string> releaseVersion() const;

    std::filesystem::path root_;
    std::string releaseFiles_[2];  // etc/os-release, usr/lib/os-release under root_
    std::string localtimeLink_;    // etc/localtime under root_
    mutable std::mutex mutex_;
    mutable std::optional<ReleaseMemo> release_;
    std::optional<std::string> model_;
    std::optional<std::string> systemVersion_;
    std::optional<ScreenFacts> screen_;
    std::optional<std::string> locale_;
    bool languageOverridden_ = false;
    std::optional<std::string> language_;
    std::optional<std::vector<std::string>> preferredLanguages_;
    std::optional<std::string> timeZone_;
};

}  // namespace velotra::platform
