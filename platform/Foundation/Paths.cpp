/*
 * Finds the data directory from the environment, creates it element by element when missing, and
 * percent-encodes text into one file-name component.
 */
#include <velotra/platform/Foundation/Paths.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace velotra::platform {

std::filesystem::path dataDirectory() {
    // An empty variable counts as unset, so the next source is tried.
    if (const char* d = std::getenv("VELOTRA_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "velotra";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "velotra";
}

bool ensureDataDirectory(std::string* error) {
    auto dir = dataDirectory();
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // Every folder made here, the missing parents included, is the user's
    // alone (0700); folders that exist already keep their modes.
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        // EEXIST is accepted even for an entry that is not a folder; a later mkdir inside it then
        // fails, or the final is_directory check rejects it.
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        const int err = errno;
        // errno is saved first because is_directory may overwrite it; a folder that exists is
        // accepted whatever error mkdir gave.
        if (std::filesystem::is_directory(partial, ec)) continue;
        if (error) *error = "cannot create " + partial.string() + ": " + std::strerror(err);
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        if (error) *error = "cannot create " + dir.string() + ": not a folder";
        return false;
    }
    return true;
}

std::string encodeFileName(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || (c == '.' && !out.empty())) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    if (out.empty()) out = "%00";
    return out;
}

}  // namespace velotra::platform
