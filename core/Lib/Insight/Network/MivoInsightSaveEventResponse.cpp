/*
 * Reads the upload reply's four fields through the json helpers, so a missing or wrongly typed
 * field yields whatever those helpers return for it.
 */
#include <velotra/core/Lib/Insight/Network/MivoInsightSaveEventResponse.h>

namespace velotra {

MivoInsightSaveEventResponse::MivoInsightSaveEventResponse(const Json& dictionary)
    : result_(json::readString(dictionary, "result")),
      putCount_(json::readInt32(dictionary, "putCount")),
      eventPeriod_(json::readInt32(dictionary, "event_period")),
      eventTypeFilter_(json::readStringList(dictionary, "event_type_filter")) {}

}  // namespace velotra
