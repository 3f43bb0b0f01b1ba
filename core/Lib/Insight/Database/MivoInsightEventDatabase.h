#pragma once

#include <memory>
#include <string>

namespace velotra {

class MivoInsightEventDao;
class MivoInsightRawDatabase;

/// The event database: its connection, its table and its data-access object.
class MivoInsightEventDatabase {
public:
    virtual ~MivoInsightEventDatabase() = default;
    /// The open connection; null after a failed open.
    virtual std::shared_ptr<MivoInsightRawDatabase> rawDatabase() const = 0;
    /// "events"
    virtual std::string eventTableName() const = 0;
    virtual std::shared_ptr<MivoInsightEventDao> dao() const = 0;
};

}  // namespace velotra
