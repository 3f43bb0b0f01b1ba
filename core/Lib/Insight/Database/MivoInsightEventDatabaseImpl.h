#pragma once

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabase.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// Opens the event database, a file in the kit's data directory, and creates
/// its schema. The file keeps every saved event across a crash or a kill of the
/// process: write-ahead log, synchronous=FULL, and a busy timeout so that a
/// second connection waits for a lock instead of failing. The log gives its
/// space back after a checkpoint: it is cut to kJournalSizeLimitBytes when it
/// starts over, so a spell of many saves (or of a reader that held the
/// checkpoint off) does not keep the disk it took.
class MivoInsightEventDatabaseImpl : public MivoInsightEventDatabase {
public:
    /// initWithDatabaseName: the name is one file-name component inside
    /// platform::dataDirectory() (encoded with platform::encodeFileName). A failed
    /// open keeps no connection; every operation of the data-access object then fails.
    explicit MivoInsightEventDatabaseImpl(const std::string& databaseName);

    std::shared_ptr<MivoInsightRawDatabase> rawDatabase() const override { return raw_; }
    std::string eventTableName() const override { return "events"; }
    std::shared_ptr<MivoInsightEventDao> dao() const override { return dao_; }

    /// Runs the table and index statements, logging the outcome of each.
    void createTable();

    /// The file the database lives in.
    const std::filesystem::path& path() const { return path_; }
    /// Why the open failed; none when it succeeded.
    const std::optional<std::string>& openError() const { return openError_; }

    /// The file a database of this name lives in.
    static std::filesystem::path pathForName(const std::string& databaseName);

    /// Milliseconds a statement waits for another connection's lock.
    static constexpr int kBusyTimeoutMs = 5000;
    /// Bytes the write-ahead log keeps once a checkpoint let it start over.
    static constexpr int kJournalSizeLimitBytes = 1 << 20;

private:
    std::filesystem::path path_;
    std::optional<std::string> openError_;
    std::shared_ptr<MivoInsightRawDatabase> raw_;
    std::shared_ptr<MivoInsightEventDao> dao_;
};

}  // namespace velotra
