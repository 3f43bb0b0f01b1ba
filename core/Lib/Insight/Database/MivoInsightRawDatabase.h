#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace velotra {

/// A mutex that is handed over in the order it was asked for. The store's
/// saves come one after the other on the main thread, each taking the lock a
/// few times; with a plain mutex a background read or delete that asks
/// meanwhile is woken at every release and loses the lock again, for as long
/// as saves go on, and every wake costs the saving thread a system call. Here
/// the background operation runs after the hold it waited for, and the saving
/// thread waits for it once. Costs an uncontended lock of its own per use.
class TurnMutex {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        const std::uint64_t ticket = next_++;
        if (ticket == serving_) return;
        ++waiting_;
        turn_.wait(guard, [&] { return serving_ == ticket; });
        --waiting_;
    }
    void unlock() {
        bool wake;
        {
            std::lock_guard guard(mutex_);
            ++serving_;
            wake = waiting_ > 0;
        }
        if (wake) turn_.notify_all();
    }
    /// Threads waiting for their turn now.
    int waiting() const {
        std::lock_guard guard(mutex_);
        return waiting_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
    int waiting_ = 0;
};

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
    TurnMutex& mutex() const { return mutex_; }

private:
    sqlite3* handle_;
    mutable TurnMutex mutex_;
};

}  // namespace velotra
