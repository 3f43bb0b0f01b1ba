/*
 * Answers device facts for a Linux host. Each getter first returns a value set through its setter.
 * Otherwise it derives one from environment variables, uname, os-release and the zoneinfo layout
 * under the system root, falling back to fixed defaults. Derived values are recomputed on every
 * call, except the os-release VERSION_ID, which is memoised against the file's stat stamp. Setters
 * take the mutex and call facts::changed() before storing; passing nullopt returns a getter to
 * deriving.
 */
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/FactsGeneration.h>

#include <velotra/platform/Foundation/Log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ctime>
#include <system_error>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace velotra::platform {
namespace {

// Treats an unset variable and an empty one alike, so "LANG=" counts as not set.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// The kernel's names; "unknown" in each field (and a log line) when uname fails.
struct utsname readUname() {
    struct utsname u {};
    // On failure, each field is filled with "unknown" so callers always get text.
    if (::uname(&u) != 0) {
        log::write(std::string("Device: uname failed: ") + std::strerror(errno));
        for (char* field : {u.sysname, u.nodename, u.release, u.version, u.machine})
            std::snprintf(field, sizeof u.machine, "%s", "unknown");
    }
    return u;
}

// An all-whitespace string gives empty text instead of reaching substr with npos.
std::string trim(std::string s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// "de_DE.UTF-8@euro" -> "de_DE"; nullopt for C/POSIX and anything that is not a locale name.
std::optional<std::string> localeFromPosix(const std::string& value) {
    std::string name = value.substr(0, value.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    // Any character other than letters, digits, '_' and '-' rejects the whole name; for example,
    // "en US" gives nullopt.
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) return std::nullopt;
    }
    return name;
}

// A time-zone name as the zoneinfo database spells it: letters, digits, '/', '_', '+', '-',
// no empty, "." or ".." component.
bool looksLikeZoneName(const std::string& name) {
    // A leading '/' would make an absolute path. With '//' refused, no component is empty, and
    // since '.' is not allowed, "." and ".." cannot occur.
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                  c == '_' || c == '+' || c == '-';
        if (!ok) return false;
    }
    return name.find("//") == std::string::npos;
}

// The zone name inside a path into the zoneinfo database
// (".../zoneinfo/Europe/Berlin", also under its posix/ and right/ trees).
std::optional<std::string> zoneFromDatabasePath(const std::string& path) {
    const std::string marker = "zoneinfo/";
    // rfind takes the last "zoneinfo/", so "/usr/share/zoneinfo/posix/Europe/Berlin" gives
    // "Europe/Berlin" once the tree prefix is removed.
    auto pos = path.rfind(marker);
    if (pos == std::string::npos) return std::nullopt;
    std::string name = path.substr(pos + marker.size());
    for (const char* tree : {"posix/", "right/"}) {
        if (name.rfind(tree, 0) == 0) name.erase(0, std::char_traits<char>::length(tree));
    }
    if (!looksLikeZoneName(name)) return std::nullopt;
    return name;
}

std::string withoutQuotes(std::string v) {
    // Strips one matching pair of single or double quotes, as os-release values may be quoted; an
    // unmatched quote is kept.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

// os-release is looked for first under etc, then under usr/lib, both below the given root.
Device::Device(std::filesystem::path systemRoot)
    : root_(std::move(systemRoot)),
      releaseFiles_{(root_ / "etc/os-release").string(), (root_ / "usr/lib/os-release").string()},
      localtimeLink_((root_ / "etc/localtime").string()) {}
Device::~Device() = default;

std::string Device::modelIdentifier() const {
    {
        std::lock_guard lock(mutex_);
        if (model_) return *model_;
    }
    // A SIMULATOR_MODEL_IDENTIFIER variable takes precedence over the uname machine name, such as
    // "x86_64".
    if (auto simulated = env("SIMULATOR_MODEL_IDENTIFIER")) return *simulated;
    return readUname().machine;
}

std::string Device::systemVersion() const {
    {
        std::lock_guard lock(mutex_);
        if (systemVersion_) return *systemVersion_;
    }
    if (auto v = releaseVersion()) return *v;
    return readUname().release;
}

// VERSION_ID of the first os-release file found (the system's), nil when it has
// none. The file is read again whenever it may differ from the last read: a
// different file, inode, size, modification or change time, or times too
// recent to tell two writes apart (file times tick coarsely), so a changed
// file is always seen; an unchanged one costs one stat.
std::optional<std::string> Device::releaseVersion() const {
    // Two seconds: a file whose times are newer than this is re-read even when its stamp matches
    // the memo.
    constexpr std::int64_t kRecentNs = 2'000'000'000;
    auto nanoseconds = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    for (std::size_t i = 0; i < std::size(releaseFiles_); ++i) {
        const std::string& path = releaseFiles_[i];
        struct stat st {};
        std::optional<ReleaseMemo> stamp;
        // A path that cannot be stat'ed as a regular file is still tried below, but nothing is
        // memoised for it.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ReleaseMemo m;
            m.file = i;
            m.device = static_cast<std::uint64_t>(st.st_dev);
            m.inode = static_cast<std::uint64_t>(st.st_ino);
            m.size = static_cast<std::int64_t>(st.st_size);
            m.modifiedNs = nanoseconds(st.st_mtim);
            m.changedNs = nanoseconds(st.st_ctim);
            struct timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            // For example, times 1 s old are not settled, so the file is re-read; at 2 s or more,
            // a full stamp match returns the memo.
            bool settled = nanoseconds(now) - std::max(m.modifiedNs, m.changedNs) >= kRecentNs;
            // The lock covers only the memo comparison; the file itself is read without it.
            std::lock_guard lock(mutex_);
            const auto& last = release_;
            if (settled && last && last->file == m.file && last->device == m.device && last->inode == m.inode &&
                last->size == m.size && last->modifiedNs == m.modifiedNs && last->changedNs == m.changedNs) {
                return last->versionId;
            }
            stamp = std::move(m);
        }
        std::ifstream in(path);
        // A file that cannot be opened passes to the next path. The first one that opens ends the
        // search, whatever it holds.
        if (!in) continue;
        std::optional<std::string> found;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VERSION_ID=", 0) != 0) continue;
            // 11 is the length of "VERSION_ID="; for example, VERSION_ID="22.04" gives 22.04.
            std::string v = withoutQuotes(trim(line.substr(11)));
            // An empty value is skipped, so a later VERSION_ID line can still supply one.
            if (!v.empty()) {
                found = std::move(v);
                break;
            }
        }
        if (stamp) {
            // Stamped before the read: a change during the read leaves a stamp that no longer matches.
            stamp->versionId = found;
            std::lock_guard lock(mutex_);
            release_ = std::move(stamp);
        }
        return found;  // the first file found is the system's; no VERSION_ID there means a rolling release
    }
    return std::nullopt;
}

ScreenFacts Device::mainScreen() const {
    std::lock_guard lock(mutex_);
    return screen_.value_or(ScreenFacts{});
}

std::string Device::localeIdentifier() const {
    {
        std::lock_guard lock(mutex_);
        if (locale_) return *locale_;
    }
    // For example, LC_ALL=C with LANG=de_DE.UTF-8 gives "en_US": LC_ALL is set, and C is not a
    // locale name.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto v = env(name)) {
            // The first one set decides, as it does for the C library.
            return localeFromPosix(*v).value_or("en_US");
        }
    }
    return "en_US";
}

std::optional<std::string> Device::languageCode() const {
    {
        std::lock_guard lock(mutex_);
        // A set value wins even when it is nullopt, making the answer nil; useSystemLanguageCode()
        // goes back to deriving.
        if (languageOverridden_) return language_;
    }
    std::string locale = localeIdentifier();
    // Takes the part before the first '_' or '-'; for example, "pt_BR" gives "pt".
    std::string language = locale.substr(0, locale.find_first_of("_-"));
    if (language.empty()) return std::nullopt;
    return language;
}

std::vector<std::string> Device::preferredLanguages() const {
    {
        std::lock_guard lock(mutex_);
        if (preferredLanguages_) return *preferredLanguages_;
    }
    auto toTag = [](std::string s) {
        for (char& c : s) {
            if (c == '_') c = '-';
        }
        return s;
    };
    std::vector<std::string> out;
    if (auto list = env("LANGUAGE")) {
        std::size_t start = 0;
        // Using "<=" visits an empty last piece too. For example, "de:fr_FR:" yields "de" and
        // "fr-FR", and the empty piece is rejected by localeFromPosix.
        while (start <= list->size()) {
            auto end = list->find(':', start);
            if (end == std::string::npos) end = list->size();
            if (auto l = localeFromPosix(list->substr(start, end - start))) out.push_back(toTag(*l));
            start = end + 1;
        }
    }
    // With no usable LANGUAGE entry, the list holds only the locale identifier as a tag, such as
    // "de-DE".
    if (out.empty()) out.push_back(toTag(localeIdentifier()));
    return out;
}

std::string Device::timeZoneName() const {
    {
        std::lock_guard lock(mutex_);
        if (timeZone_) return *timeZone_;
    }
    if (auto tz = env("TZ")) {
        std::string v = *tz;
        // The POSIX ':' prefix is removed before either form is checked.
        if (!v.empty() && v.front() == ':') v.erase(0, 1);
        if (!v.empty() && v.front() == '/') {
            if (auto name = zoneFromDatabasePath(v)) return *name;
        } else if (looksLikeZoneName(v)) {
            // A name without '/' may be a POSIX rule ("CET-1CEST"): only a zone the database holds counts.
            std::error_code ec;
            // For example, "Europe/Berlin" passes on its slash alone and "UTC" by name, but "CET"
            // only when usr/share/zoneinfo/CET exists under the root.
            if (v.find('/') != std::string::npos || v == "UTC" ||
                std::filesystem::is_regular_file(root_ / "usr/share/zoneinfo" / v, ec)) {
                return v;
            }
        }
    }
    char target[4096];
    ssize_t length = ::readlink(localtimeLink_.c_str(), target, sizeof target);
    // readlink does not terminate the text, and a result that fills the whole buffer may be
    // truncated, so it is not used.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof target) {
        if (auto name = zoneFromDatabasePath(std::string(target, static_cast<std::size_t>(length)))) return *name;
    }
    // The last source before "UTC" is the first line of etc/timezone, trimmed.
    std::ifstream in(root_ / "etc/timezone");
    std::string line;
    if (in && std::getline(in, line)) {
        line = trim(line);
        if (looksLikeZoneName(line)) return line;
    }
    return "UTC";
}

void Device::setModelIdentifier(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    facts::changed();
    model_ = std::move(value);
}

void Device::setSystemVersion(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    facts::changed();
    systemVersion_ = std::move(value);
}

void Device::setMainScreen(std::optional<ScreenFacts> value) {
    std::lock_guard lock(mutex_);
    facts::changed();
    screen_ = value;
}

void Device::setLocaleIdentifier(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    facts::changed();
    locale_ = std::move(value);
}

void Device::setLanguageCode(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    facts::changed();
    // The flag separates a set nil from no value set, which language_ alone cannot express.
    languageOverridden_ = true;
    language_ = std::move(value);
}

void Device::useSystemLanguageCode() {
    std::lock_guard lock(mutex_);
    facts::changed();
    languageOverridden_ = false;
    language_.reset();
}

void Device::setPreferredLanguages(std::optional<std::vector<std::string>> value) {
    std::lock_guard lock(mutex_);
    facts::changed();
    preferredLanguages_ = std::move(value);
}

void Device::setTimeZoneName(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    facts::changed();
    timeZone_ = std::move(value);
}

}  // namespace velotra::platform
