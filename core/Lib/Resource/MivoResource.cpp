/*
 * Finds the resource folder, then looks up localized texts in per-language JSON tables and images
 * by name and screen scale. Parsed tables, misses included, are cached process-wide by path behind
 * one mutex, and forgetTables empties that cache. Both lookups reject names that could leave their
 * folder.
 */
#include <velotra/core/Lib/Resource/MivoResource.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Services/Services.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#ifndef VELOTRA_RESOURCE_DIR
// An empty fallback makes every lookup relative to the working directory.
#define VELOTRA_RESOURCE_DIR ""
#endif

namespace velotra {
namespace {

namespace fs = std::filesystem;

/// Parsed string tables by file path; a table that is missing or unreadable is
/// kept as nullptr so that it is not read again.
struct TableCache {
    std::mutex mutex;
    std::map<fs::path, std::shared_ptr<const Json>> tables;
};

TableCache& cache() {
    static TableCache* c = new TableCache();  // lives for the process
    return *c;
}

// The lock is held only for the lookup and the insert, not while the file is read. Two threads may
// therefore parse the same file; emplace keeps whichever entry is stored first, and both callers
// get that one.
std::shared_ptr<const Json> loadTable(const fs::path& path) {
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.tables.find(path); it != c.tables.end()) return it->second;
    }
    std::shared_ptr<const Json> table;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Parsed without exceptions, so a text that does not parse, or parses to a non-object, is
        // logged and cached as nullptr like a missing file.
        Json parsed = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
        if (parsed.is_object()) {
            table = std::make_shared<const Json>(std::move(parsed));
        } else {
            VLTLog("MivoResource: strings table " + path.string() + " is not a JSON object; ignored");
        }
    }
    std::lock_guard lock(c.mutex);
    return c.tables.emplace(path, table).first->second;
}

/// The directory holding libVelotra itself, found through one of its symbols.
std::optional<fs::path> libraryDirectory() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&MivoResource::resourceDirectory), &info) == 0 || !info.dli_fname) {
        return std::nullopt;
    }
    std::error_code ec;
    fs::path lib = fs::weakly_canonical(fs::path(info.dli_fname), ec);
    if (ec) return std::nullopt;
    return lib.parent_path();
}

bool safeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

/// "de-DE" -> {"de-DE", "de"}.
std::vector<std::string> candidatesFor(const std::string& tag) {
    std::vector<std::string> out{tag};
    // The check dash > 0 keeps a tag such as "-x" from adding an empty candidate.
    if (auto dash = tag.find('-'); dash != std::string::npos && dash > 0) out.push_back(tag.substr(0, dash));
    return out;
}

}  // namespace

fs::path MivoResource::resourceDirectory() {
    std::error_code ec;
    // An empty variable is ignored and the next choice is tried.
    if (const char* env = std::getenv("VELOTRA_RESOURCE_DIR"); env && *env) return fs::path(env);
    if (auto lib = libraryDirectory()) {
        // For example, /opt/v/lib/libVelotra.so gives /opt/v/share/velotra/Resources, which is
        // used only if it is a directory.
        fs::path installed = lib->parent_path() / "share" / "velotra" / "Resources";
        if (fs::is_directory(installed, ec)) return installed;
    }
    return fs::path(VELOTRA_RESOURCE_DIR);
}

void MivoResource::forgetTables() {
    // The tables are swapped into this local, which is declared before the lock, so they are
    // destroyed after the lock is released.
    std::map<fs::path, std::shared_ptr<const Json>> tables;
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    tables.swap(c.tables);
}

std::string MivoResource::localizedString(const std::string& key) {
    fs::path strings = resourceDirectory() / "Strings";
    std::shared_ptr<const Json> table;
    for (const auto& tag : platform::Services::device()->preferredLanguages()) {
        for (const auto& candidate : candidatesFor(tag)) {
            if (!safeName(candidate)) continue;
            table = loadTable(strings / (candidate + ".json"));
            if (table) break;
        }
        if (table) break;
    }
    if (table) {
        if (auto text = json::readString(*table, key)) return *text;
    }
    // English is searched only when it was not the table already tried; cached tables share their
    // pointer, so this comparison detects that case.
    if (auto english = loadTable(strings / "en.json"); english && english != table) {
        if (auto text = json::readString(*english, key)) return *text;
    }
    return key;
}

std::shared_ptr<platform::Image> MivoResource::imageWithName(const std::string& name) {
    if (!safeName(name)) return nullptr;
    fs::path images = resourceDirectory() / "Images";
    // For example, a scale of 2.4 rounds to 2 and gives the order 2, 3, 1; scales outside 1 to 3
    // are clamped first.
    int screenScale = static_cast<int>(std::lround(platform::Services::device()->mainScreen().scale));
    screenScale = std::clamp(screenScale, 1, 3);
    std::vector<int> scales{screenScale};
    for (int s : {3, 2, 1}) {
        if (s != screenScale) scales.push_back(s);
    }
    std::error_code ec;
    for (int scale : scales) {
        std::string file = name + (scale > 1 ? "@" + std::to_string(scale) + "x" : std::string()) + ".png";
        fs::path path = images / file;
        if (!fs::is_regular_file(path, ec)) continue;
        // A file that exists but fails to load falls through to the next scale.
        if (auto image = platform::Image::fromFile(path, scale)) {
            image->name = name;
            return image;
        }
    }
    return nullptr;
}

}  // namespace velotra
