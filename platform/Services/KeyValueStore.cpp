#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/platform/Foundation/Json.h>

#include <velotra/platform/Foundation/BinaryDocument.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/Foundation/Paths.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace velotra::platform {
namespace {

constexpr BinaryDocument::Magic kMagic{'V', 'K', 'V', 'S'};
constexpr const char* kDirectoryName = "defaults";

struct Registry {
    std::mutex mutex;
    std::shared_ptr<KeyValueStore> standard;
    std::map<std::string, std::shared_ptr<KeyValueStore>> suites;
};

Registry& registry() {
    static Registry* r = new Registry();  // lives for the process
    return *r;
}

std::filesystem::path storeDirectory() { return dataDirectory() / kDirectoryName; }

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Creates `dir` (mode 0700) and its parents when missing.
bool ensureDirectory(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    if (dir == storeDirectory() && !ensureDataDirectory(&error)) return false;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && (errno != EEXIST || !std::filesystem::is_directory(dir, ec))) {
        error = errnoText("cannot create " + dir.string());
        return false;
    }
    return true;
}

bool writeAll(int fd, const Data& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Data> readAll(int fd) {
    Data out;
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return out;
        out.insert(out.end(), buffer, buffer + n);
    }
}

// An exclusive lock on "<file>.lock", held while one write reads the file,
// applies its change and replaces the file, so that two processes' writes
// follow one another instead of each replacing the file from an old copy.
// The lock file is opened for each write: flock locks belong to an open file
// description, which a forked child would otherwise share with its parent.
class FileLock {
public:
    FileLock(const std::filesystem::path& file, std::string& error) {
        const std::string lockPath = file.string() + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error = errnoText("cannot open the lock file " + lockPath);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error = errnoText("cannot lock " + lockPath);
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    // The lock when no writer holds it now, without waiting and without
    // creating the lock file: not held otherwise.
    struct IfFree {};
    FileLock(const std::filesystem::path& file, IfFree) {
        fd_ = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The name of a write's temporary copy of `file`: "<file>.tmp-" and six
// characters (mkostemp's).
std::string temporaryTemplate(const std::filesystem::path& file) { return file.string() + ".tmp-XXXXXX"; }

// Removes the temporary copies of `file` that writers left behind when they
// were killed between creating and renaming them (each a whole copy of the
// store). Only under the file's lock: every write holds it from creating its
// copy until the rename, so any copy found then belongs to no live writer.
void removeStaleTemporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp-";
    const std::size_t length = prefix.size() + 6;
    std::error_code ec;
    std::filesystem::directory_iterator it(file.parent_path(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != length || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (::unlink(it->path().c_str()) == 0)
            log::write("key-value store: removed a temporary copy left by an interrupted write: " + name);
    }
}

Json toJson(const KeyValueStore::Value& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Data>) {
                return Json::binary(v);
            } else {
                return Json(v);
            }
        },
        value);
}

std::optional<KeyValueStore::Value> fromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::boolean: return KeyValueStore::Value(j.get<bool>());
        case Json::value_t::number_integer: return KeyValueStore::Value(j.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return KeyValueStore::Value(static_cast<std::int64_t>(u));
        }
        case Json::value_t::number_float: return KeyValueStore::Value(j.get<double>());
        case Json::value_t::string: return KeyValueStore::Value(j.get<std::string>());
        case Json::value_t::binary: return KeyValueStore::Value(Data(j.get_binary().begin(), j.get_binary().end()));
        default: return std::nullopt;
    }
}

}  // namespace

void KeyValueStore::forgetSharedStores() {
    std::shared_ptr<KeyValueStore> standard;
    std::map<std::string, std::shared_ptr<KeyValueStore>> suites;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    standard.swap(r.standard);
    suites.swap(r.suites);
}

std::shared_ptr<KeyValueStore> KeyValueStore::standard() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.standard) r.standard = std::make_shared<KeyValueStore>(storeDirectory() / "standard.kvs");
    return r.standard;
}

std::shared_ptr<KeyValueStore> KeyValueStore::suite(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.suites[name];
    if (!slot) slot = std::make_shared<KeyValueStore>(storeDirectory() / ("suite-" + encodeFileName(name) + ".kvs"));
    return slot;
}

KeyValueStore::KeyValueStore(std::filesystem::path file) : path_(std::move(file)) {}

void KeyValueStore::fail(std::string message) const {
    if (lastError_ != message) log::write("key-value store: " + message);  // once while it lasts
    lastError_ = std::move(message);
}

namespace {

KeyValueStore::FileStamp stampOf(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// File times tick coarsely (milliseconds) and inode numbers are reused at
// once, so a file rewritten moments ago may carry the stamp of an older one:
// within this window the contents are compared too.
bool isRecent(const KeyValueStore::FileStamp& stamp) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nowNs - stamp.mtimeNs < 2000000000;
}

}  // namespace

void KeyValueStore::applyUnsavedLocked() const {
    for (const auto& [key, value] : unsaved_) {
        if (value)
            values_[key] = *value;
        else
            values_.erase(key);
    }
}

void KeyValueStore::reloadIfChangedLocked() const {
    if (!loadedStamp_) {
        // Opening: copies left by killed writers go now, unless a writer is at work.
        FileLock free(path_, FileLock::IfFree{});
        if (free.held()) removeStaleTemporaries(path_);
    }
    // While a write of ours waits to be stored, its failure is the one reported.
    const bool quiet = !unsaved_.empty();
    struct stat st {};
    FileStamp stamp;
    if (::stat(path_.c_str(), &st) == 0) {
        stamp = stampOf(st);
    } else if (errno != ENOENT) {
        if (!quiet) fail(errnoText("cannot read " + path_.string()));
        return;
    }
    if (loadedStamp_ && *loadedStamp_ == stamp && (!stamp.exists || !isRecent(stamp))) return;
    if (!stamp.exists) {
        loadedStamp_ = stamp;
        loadedBytes_.clear();
        values_.clear();
        applyUnsavedLocked();
        corrupt_ = false;
        if (!quiet) lastError_.reset();
        return;
    }

    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    std::optional<Data> bytes;
    if (fd >= 0) {
        if (::fstat(fd, &st) == 0) stamp = stampOf(st);
        bytes = readAll(fd);
        ::close(fd);
    }
    if (bytes && !corrupt_ && loadedStamp_ && *loadedStamp_ == stamp && *bytes == loadedBytes_) return;
    loadedStamp_ = stamp;
    loadedBytes_.clear();
    values_.clear();
    applyUnsavedLocked();
    corrupt_ = false;
    if (!bytes) {
        corrupt_ = true;
        if (!quiet) fail(errnoText("cannot read " + path_.string()));
        return;
    }
    std::string why;
    auto doc = BinaryDocument::decode(kMagic, kFormatVersion, *bytes, &why);
    if (doc && !doc->is_object()) why = "not a map of values";
    std::map<std::string, Value> loaded;
    if (doc && doc->is_object()) {
        for (const auto& [key, item] : doc->items()) {
            auto v = fromJson(item);
            if (!v) {
                why = "a value of unknown kind";
                break;
            }
            loaded.emplace(key, std::move(*v));
        }
    }
    if (!why.empty()) {
        corrupt_ = true;
        fail(path_.string() + " is unreadable (" + why + "); reading as empty");
        return;
    }
    values_ = std::move(loaded);
    applyUnsavedLocked();  // changes of ours not yet stored stay on top
    loadedBytes_ = std::move(*bytes);
    if (!quiet) lastError_.reset();
}

bool KeyValueStore::writeLocked() {
    std::string error;
    if (!ensureDirectory(path_.parent_path(), error)) {
        fail(error);
        return false;
    }
    // From here until the new file is in place no other writer runs: the
    // file is read again under the lock and the unsaved changes go on top.
    FileLock fileLock(path_, error);
    if (!fileLock.held()) {
        fail(error);
        return false;
    }
    removeStaleTemporaries(path_);
    reloadIfChangedLocked();
    if (corrupt_) {
        auto aside = path_.string() + ".corrupt";
        if (::rename(path_.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
            fail(errnoText("cannot move the unreadable " + path_.string() + " aside"));
            return false;
        }
        log::write("key-value store: moved the unreadable " + path_.string() + " aside to " + aside);
        corrupt_ = false;
    }

    Json doc = Json::object();
    for (const auto& [key, value] : values_) doc[key] = toJson(value);
    auto bytes = BinaryDocument::encode(kMagic, kFormatVersion, doc, &error);
    if (!bytes) {
        fail("cannot encode " + path_.string() + ": " + error);
        return false;
    }

    std::string tmp = temporaryTemplate(path_);
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(errnoText("cannot create a temporary file for " + path_.string()));
        return false;
    }
    struct stat st {};
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, *bytes) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    if (!ok) error = errnoText("cannot write " + path_.string());
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errnoText("cannot write " + path_.string());
    }
    if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) {
        ok = false;
        error = errnoText("cannot replace " + path_.string());
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        fail(error);
        return false;
    }
    // Make the rename itself durable. When that fails the new file is in
    // place but may not survive a power loss: report it and stay dirty, so
    // the next write or synchronize() tries again.
    loadedStamp_ = stampOf(st);
    int dirFd = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool durable = dirFd >= 0 && ::fsync(dirFd) == 0;
    if (!durable) error = errnoText("cannot sync the folder of " + path_.string());
    if (dirFd >= 0) ::close(dirFd);
    if (!durable) {
        loadedBytes_ = std::move(*bytes);
        fail(error);
        return false;
    }
    loadedBytes_ = std::move(*bytes);
    unsaved_.clear();
    lastError_.reset();
    return true;
}

bool KeyValueStore::mutateLocked(const std::string& key, std::optional<Value> value) {
    if (!value && unsaved_.empty()) {
        reloadIfChangedLocked();
        if (!values_.count(key)) return true;  // nothing to remove
    }
    // The change is kept as a change, not as a copy of the whole store, so
    // the write applies it on top of whatever others stored meanwhile.
    unsaved_[key] = value;
    applyUnsavedLocked();
    return writeLocked();
}

std::optional<KeyValueStore::Value> KeyValueStore::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    reloadIfChangedLocked();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> KeyValueStore::string(const std::string& key) const {
    auto v = value(key);
    if (v)
        if (auto* s = std::get_if<std::string>(&*v)) return std::move(*s);
    return std::nullopt;
}

std::optional<Data> KeyValueStore::data(const std::string& key) const {
    auto v = value(key);
    if (v)
        if (auto* d = std::get_if<Data>(&*v)) return std::move(*d);
    return std::nullopt;
}

bool KeyValueStore::boolValue(const std::string& key) const {
    auto v = value(key);
    if (!v) return false;
    if (auto* b = std::get_if<bool>(&*v)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return *i != 0;
    if (auto* d = std::get_if<double>(&*v)) return *d != 0.0;
    return false;
}

std::int64_t KeyValueStore::integer(const std::string& key) const {
    auto v = value(key);
    if (!v) return 0;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return *i;
    if (auto* b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(&*v)) {
        // Only doubles strictly inside the int64 range convert; others (and NaN) are 0.
        if (std::isfinite(*d) && *d > -9223372036854775808.0 && *d < 9223372036854775808.0)
            return static_cast<std::int64_t>(*d);
    }
    return 0;
}

double KeyValueStore::doubleValue(const std::string& key) const {
    auto v = value(key);
    if (!v) return 0.0;
    if (auto* d = std::get_if<double>(&*v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return static_cast<double>(*i);
    if (auto* b = std::get_if<bool>(&*v)) return *b ? 1.0 : 0.0;
    return 0.0;
}

bool KeyValueStore::set(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    return mutateLocked(key, std::move(value));
}

bool KeyValueStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    return mutateLocked(key, std::nullopt);
}

bool KeyValueStore::synchronize() {
    std::lock_guard lock(mutex_);
    if (!unsaved_.empty()) return writeLocked();
    reloadIfChangedLocked();
    return !corrupt_ && !lastError_;
}

std::optional<std::string> KeyValueStore::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace velotra::platform
