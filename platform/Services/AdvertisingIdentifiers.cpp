/*
 * Serves the two identifiers in order: a set override first, then a per-object cache, then a UUID
 * read from a file in the chosen directory. Failing those, persistent() makes a fresh UUID and
 * tries to publish it. Publishing writes a private temporary file and hard-links it into place, so
 * first readers in any thread or process agree on whichever file landed first. Every return from
 * persistent() fills the cache, so the file is read at most once per object.
 */
#include <velotra/platform/Services/AdvertisingIdentifiers.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/Foundation/Paths.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/TrackingAuthorization.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotra::platform {
namespace {

std::string toUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The UUID kept in `path`, when the file holds one.
std::optional<std::string> readIdentifier(const std::filesystem::path& path) {
    // With O_NOFOLLOW, a symbolic link in place of the file makes the open fail, which counts as
    // no identifier.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buf[128];
    // One read of up to 128 bytes is enough. A valid file holds 36 characters and a newline, and
    // longer content fails isUuidText after trailing whitespace is trimmed.
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    std::string text(buf, static_cast<std::size_t>(n));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (!AdvertisingIdentifiers::isUuidText(text)) return std::nullopt;
    return toUpper(text);
}

// Loops because write may take fewer bytes than asked. EINTR retries; any other error returns
// false with errno left for the caller's message.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

AdvertisingIdentifiers::AdvertisingIdentifiers(std::optional<std::filesystem::path> directory)
    : directory_(std::move(directory)) {}

std::string AdvertisingIdentifiers::advertisingIdentifier() const {
    {
        std::lock_guard lock(mutex_);
        if (advertisingOverride_) return *advertisingOverride_;
    }
    // The status is checked on every call and nothing is cached while unauthorised, so a later
    // authorisation yields the kept identifier.
    if (Services::trackingAuthorization()->status() != TrackingAuthorizationStatus::Authorized) {
        return kZeroIdentifier;
    }
    std::lock_guard lock(mutex_);
    return persistent("advertising-id", advertisingCache_);
}

std::string AdvertisingIdentifiers::identifierForVendor() const {
    std::lock_guard lock(mutex_);
    if (vendorOverride_) return *vendorOverride_;
    return persistent("vendor-id", vendorCache_);
}

void AdvertisingIdentifiers::setAdvertisingIdentifier(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    advertisingOverride_ = std::move(value);
}

void AdvertisingIdentifiers::setIdentifierForVendor(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    vendorOverride_ = std::move(value);
}

// Runs with mutex_ held by the caller, which serialises first uses within one object. `cache` is
// the member belonging to `fileName`.
std::string AdvertisingIdentifiers::persistent(const char* fileName, std::optional<std::string>& cache) const {
    if (cache) return *cache;
    std::filesystem::path dir;
    std::string error;
    bool dirOk;
    if (directory_) {
        dir = *directory_;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        dirOk = std::filesystem::is_directory(dir, ec);
        if (!dirOk) error = "cannot create " + dir.string();
    } else {
        // The default data directory is resolved here, at first use, not at construction.
        dir = dataDirectory();
        dirOk = ensureDataDirectory(&error);
    }
    const auto path = dir / fileName;
    if (dirOk) {
        if (auto kept = readIdentifier(path)) return *(cache = kept);
    }

    std::string fresh = makeUuid();
    if (dirOk) {
        // Written in full to a private temporary file, then linked into place:
        // the file appears complete or not at all, and the first writer wins.
        std::string tmpl = (dir / (std::string(fileName) + ".XXXXXX")).string();
        // mkostemp turns the six X into a unique suffix and creates the file exclusively, so
        // parallel writers never share a temporary.
        int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd >= 0) {
            bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, fresh + "\n") && ::fsync(fd) == 0;
            ::close(fd);
            bool placed = false;
            int failure = written ? 0 : errno;
            if (written) {
                // link fails with EEXIST when another writer got there first, whereas rename would
                // silently replace that writer's value.
                if (::link(tmpl.c_str(), path.c_str()) == 0) {
                    placed = true;
                } else if (errno == EEXIST) {
                    if (auto winner = readIdentifier(path)) {
                        ::unlink(tmpl.c_str());
                        return *(cache = winner);
                    }
                    // What is there is no identifier: replace it.
                    placed = ::rename(tmpl.c_str(), path.c_str()) == 0;
                } else {
                    // A file system without hard links.
                    placed = ::rename(tmpl.c_str(), path.c_str()) == 0;
                }
                if (!placed) failure = errno;
            }
            ::unlink(tmpl.c_str());
            if (placed) return *(cache = fresh);
            error = "cannot write " + path.string() + ": " + std::strerror(failure);
        } else {
            error = "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
        }
    }
    log::write("Identifier kept in memory only; " + error);
    // Caching the unsaved value keeps this object answering the same identifier for its lifetime.
    return *(cache = fresh);
}

// Fills 16 bytes from getrandom, continuing after short reads. On an error other than EINTR, the
// remaining bytes come from std::random_device.
std::string AdvertisingIdentifiers::makeUuid() {
    unsigned char b[16];
    std::size_t got = 0;
    while (got < sizeof b) {
        ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::random_device rd;
            for (std::size_t i = got; i < sizeof b; ++i) b[i] = static_cast<unsigned char>(rd());
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Forces the version nibble to 4 and the top variant bits to 10, as RFC 4122 random UUIDs
    // require; for example, byte 6 of 0xFF becomes 0x4F.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 36-character 8-4-4-4-12 layout.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[b[i] >> 4]);
        out.push_back(hex[b[i] & 15]);
    }
    return out;
}

// Dash positions 8, 13, 18 and 23 match makeUuid's output. Either hex case passes, and version
// bits are not checked.
bool AdvertisingIdentifiers::isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace velotra::platform
