/*
 * Defines the kit's version, timing, impression and preload constants and its names and keys, and
 * takes the service and inquiry addresses from build definitions.
 */
#include "core/VLTConstants.h"

// Build-time addresses. The pre-production and staging addresses may be given
// as compile definitions of their own; without them they are the production
// address of this build (one deployment, one server).
#ifndef VELOTRA_VERSION_TEXT
#define VELOTRA_VERSION_TEXT "0.0.0"
#endif
#ifndef VELOTRA_DEFAULT_CAMPAIGN_V3_URL
#error "VELOTRA_DEFAULT_CAMPAIGN_V3_URL must be defined by the build"
#endif
#ifndef VELOTRA_DEFAULT_INQUIRY_URL
#error "VELOTRA_DEFAULT_INQUIRY_URL must be defined by the build"
#endif
#ifndef VELOTRA_DEFAULT_CAMPAIGN_V3_URL_BETA
// The beta and alpha campaign addresses fall back to the production one when the build gives none,
// so all three may be the same string; the beta inquiry address falls back the same way.
#define VELOTRA_DEFAULT_CAMPAIGN_V3_URL_BETA VELOTRA_DEFAULT_CAMPAIGN_V3_URL
#endif
#ifndef VELOTRA_DEFAULT_CAMPAIGN_V3_URL_ALPHA
#define VELOTRA_DEFAULT_CAMPAIGN_V3_URL_ALPHA VELOTRA_DEFAULT_CAMPAIGN_V3_URL
#endif
#ifndef VELOTRA_DEFAULT_INQUIRY_URL_BETA
#define VELOTRA_DEFAULT_INQUIRY_URL_BETA VELOTRA_DEFAULT_INQUIRY_URL
#endif

namespace velotra {

const double VelotraVersionNumber = 100.0;
// Without a build definition the version text is "0.0.0".
const char* const VelotraVersionString = VELOTRA_VERSION_TEXT;

const char* const VLT_SDK_VERSION = "30104";
const double DEFAULT_TIMEOUT = 5.0;
const std::int64_t VLT_DEFAULT_AD_EXPIRATION = 3600;

const float VLT_IMPRESSION_CHECKER_TICK_INTERVAL = 0.1f;
const float VLT_IMPRESSION_MINIMUM_AREA_RATIO = 0.5f;
const double VLT_IMPRESSION_MINIMUM_DURATION = 0.0;
const std::int64_t VLT_PRELOAD_COUNT = 3;
const float VLT_PARALLEL_REQUEST_TIMEOUT = 5.0f;

const char* const DEFAULT_USER_AGENT =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
    "Version/9.0 Mobile/13B143 Safari/601.1";

// These pointers refer to the string literals the macros above expand to, fixed for the process.
const char* const VLT_API_URL = VELOTRA_DEFAULT_CAMPAIGN_V3_URL;
const char* const VLT_API_URL_BETA = VELOTRA_DEFAULT_CAMPAIGN_V3_URL_BETA;
const char* const VLT_API_URL_ALPHA = VELOTRA_DEFAULT_CAMPAIGN_V3_URL_ALPHA;

const char* const INQUIRY_URL = VELOTRA_DEFAULT_INQUIRY_URL;
const char* const INQUIRY_URL_BETA = VELOTRA_DEFAULT_INQUIRY_URL_BETA;
// Takes the beta inquiry definition, so it equals INQUIRY_URL_BETA and, without a beta definition,
// INQUIRY_URL.
const char* const INQUIRY_URL_ALPHA = VELOTRA_DEFAULT_INQUIRY_URL_BETA;

const char* const kExtraMinimumStayDuration = "minimum_stay_duration";
// Observers subscribe by this name; the header says it is posted once a profile's registration
// completes.
const char* const VLTSessionRegisteredNotification = "VLTSessionRegisteredNotification";
const char* const kVLTReachabilityChangedNotification = "kNetworkVLTReachabilityChangedNotification";

}  // namespace velotra
