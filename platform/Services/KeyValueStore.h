#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Data.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>

namespace velotra::testing {
class KeyValueStoreTestAccess;
}

namespace velotra::platform {

/// The key-value store (the system's user defaults): the standard store and
/// named suites, each one file in the data directory.
///
/// Persistence is write-through: set() and remove() write the whole file at
/// once (temporary file in the same directory, fsync, rename, mode 0600), so a
/// crash loses nothing that a call has returned for. A failed write keeps the
/// change in memory, answers false and is retried by the next write or by
/// synchronize().
///
/// Other processes (a widget, a second host process) see a write once it has
/// returned: every read first checks whether the file changed on disk (inode,
/// size, modification time; for a file changed in the last two seconds, its
/// contents too) and reloads it. Each write holds an exclusive lock on
/// "<file>.lock" (flock, only for the write itself) while it reloads a changed
/// file, applies its own changes on top and replaces the file, so writes by
/// several processes follow one another and a write that returned true is
/// never undone by another writer. Changes that could not be written yet are
/// kept as changes and applied on top of every reload until they are stored.
///
/// A writer killed between creating its temporary copy and the rename leaves
/// that copy behind; such copies are removed when the store is next opened
/// (its first read, unless a write holds the lock then) or written.
///
/// An unreadable or corrupt file is reported (lastError(), one log line) and
/// the store reads as empty; the next write moves the bad file aside to
/// "<file>.corrupt" (logged) before writing a new one. Values never reach the log.
///
/// File format (ours): the magic "VKVS", a version byte (1), then one CBOR map
/// from key to value. Thread-safe.
class VELOTRAPLATFORM_EXPORT KeyValueStore {
public:
    using Value = std::variant<bool, std::int64_t, double, std::string, Data>;

    static constexpr std::uint8_t kFormatVersion = 1;

    /// `standardUserDefaults`: the app's standard store,
    /// <data dir>/defaults/standard.kvs. Created on first use.
    static std::shared_ptr<KeyValueStore> standard();

    /// `initWithSuiteName:`: the suite of that name, <data dir>/defaults/suite-<encoded name>.kvs.
    /// The same object for the same name within the process.
    static std::shared_ptr<KeyValueStore> suite(const std::string& name);

    /// A store on a file of the caller's choosing (tools and tests). Two
    /// objects on one file behave like two processes.
    explicit KeyValueStore(std::filesystem::path file);
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// `objectForKey:`.
    std::optional<Value> value(const std::string& key) const;
    /// `stringForKey:`: text values only.
    std::optional<std::string> string(const std::string& key) const;
    /// `dataForKey:`: data values only.
    std::optional<Data> data(const std::string& key) const;
    /// `boolForKey:`: a boolean, or a number other than 0; false otherwise.
    bool boolValue(const std::string& key) const;
    /// `integerForKey:`: an integer, a boolean (0/1) or a double within range
    /// (truncated); 0 otherwise.
    std::int64_t integer(const std::string& key) const;
    /// `doubleForKey:`: a double, an integer or a boolean; 0.0 otherwise.
    double doubleValue(const std::string& key) const;

    /// `setObject:forKey:` (and the typed setters). True when written to disk.
    bool set(const std::string& key, Value value);
    /// `removeObjectForKey:`. True when written to disk (or nothing to remove).
    bool remove(const std::string& key);

    /// `synchronize`: writes a change that an earlier write failed to store and
    /// picks up changes made by others. True when the file holds this store's
    /// contents; false on any failure.
    bool synchronize();

    /// The latest failure (unreadable/corrupt file, failed write), cleared by
    /// the next success.
    std::optional<std::string> lastError() const;

    const std::filesystem::path& path() const { return path_; }

    /// What identifies one version of the file on disk (internal).
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t mtimeNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    friend class testing::KeyValueStoreTestAccess;
    /// Lets go of the standard store and the suites (the files stay), so that
    /// the next call of standard() or suite() opens them afresh. Not exported.
    VELOTRAPLATFORM_NO_EXPORT static void forgetSharedStores();
    void reloadIfChangedLocked() const;
    void applyUnsavedLocked() const;
    bool writeLocked();
    bool mutateLocked(const std::string& key, std::optional<Value> value);
    void fail(std::string message) const;

    const std::filesystem::path path_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Value> values_;
    mutable std::optional<FileStamp> loadedStamp_;  // what values_ came from; none before the first load
    mutable Data loadedBytes_;                      // the file's bytes as loaded or written
    mutable bool corrupt_ = false;                   // the file on disk could not be read
    mutable std::optional<std::string> lastError_;
    // Changes not yet on disk (none: the key is removed), applied over every reload.
    std::map<std::string, std::optional<Value>> unsaved_;
};

}  // namespace velotra::platform
