#pragma once

#include <velotra/VelotraExport.h>

#include <cstdint>
#include <memory>
#include <string>

namespace velotra {

/// The host's settings of the analytics module: its app version, the unit that
/// events are booked to by default (also the unit of the app-info request) and
/// the name of the event database, a file in the kit's data directory.
class VELOTRA_EXPORT MivoInsightConfig {
public:
    /// initWithAppVersion:unitId:databaseName:
    MivoInsightConfig(std::int32_t version, std::string unitId, std::string databaseName);

    /// configWithAppVersion:unitId:databaseName: a shared configuration, as the constructor makes it.
    static std::shared_ptr<MivoInsightConfig> config(std::int32_t version, std::string unitId,
                                                     std::string databaseName);

    /// The host app's version number, sent as the upload's "version".
    std::int32_t version() const { return version_; }
    /// The default unit of events; must not be empty (without it no app info is requested).
    const std::string& unitId() const { return unitId_; }
    /// The database's name. It is used as one file-name component inside the data
    /// directory (encoded), never as a path of its own.
    const std::string& databaseName() const { return databaseName_; }

private:
    std::int32_t version_;
    std::string unitId_;
    std::string databaseName_;
};

}  // namespace velotra
