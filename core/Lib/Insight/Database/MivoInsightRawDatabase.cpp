#include "core/Lib/Insight/Database/MivoInsightRawDatabase.h"

#include <sqlite3.h>

namespace velotra {

MivoInsightRawDatabase::MivoInsightRawDatabase(sqlite3* handle) : handle_(handle) {}

MivoInsightRawDatabase::~MivoInsightRawDatabase() {
    // Every statement is finalized within its operation, so close succeeds.
    if (handle_) sqlite3_close_v2(handle_);
}

}  // namespace velotra
