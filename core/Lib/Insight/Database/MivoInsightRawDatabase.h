#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace velotra {

/// The open SQLite connection of the event store, wrapped as a value that the
/// database object and its data-access object share. The connection closes when
/// the last holder lets it go.
///
/// The connection is opened in serialized mode, and every operation of the store
/// also holds `mutex()` from prepare to finalize, so that an operation's
/// statements, its transaction and the error message it reads are its own even
/// when several threads use the store.
class MivoInsightRawDatabase {
public:
    /// Takes ownership of an open handle.
    explicit MivoInsightRawDatabase(sqlite3* handle);
    ~MivoInsightRawDatabase();
    MivoInsightRawDatabase(const MivoInsightRawDatabase&) = delete;
    MivoInsightRawDatabase& operator=(const MivoInsightRawDatabase&) = delete;

    sqlite3* handle() const { return handle_; }
    std::mutex& mutex() const { return mutex_; }

private:
    sqlite3* handle_;
    mutable std::mutex mutex_;
};

}  // namespace velotra
