#include <velotra/core/Lib/Insight/Database/MivoInsightRawDatabase.h>

#include <sqlite3.h>

namespace velotra {

MivoInsightRawDatabase::MivoInsightRawDatabase(sqlite3* handle) : handle_(handle) {}

MivoInsightRawDatabase::~MivoInsightRawDatabase() {
    // The data-access object finalizes its kept statements before it lets the
    // connection go, so close succeeds.
    if (handle_) sqlite3_close_v2(handle_);
}

}  // namespace velotra
