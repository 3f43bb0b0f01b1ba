#pragma once

#include <velotra/VelotraExport.h>

#include <cstdint>

namespace velotra {

/// Exported constants of the core library.

/// Version of the library as a number.
extern VELOTRA_EXPORT const double VelotraVersionNumber;
/// Version text of this build of the library ("1.0.0").
extern VELOTRA_EXPORT const char* const VelotraVersionString;

/// The SDK version sent with the default parameters.
extern VELOTRA_EXPORT const char* const VLT_SDK_VERSION;
/// The request layer's default timeout in seconds.
extern VELOTRA_EXPORT const double DEFAULT_TIMEOUT;
/// An ad's time to live in seconds when the server gives none.
extern VELOTRA_EXPORT const std::int64_t VLT_DEFAULT_AD_EXPIRATION;

extern VELOTRA_EXPORT const float VLT_IMPRESSION_CHECKER_TICK_INTERVAL;
extern VELOTRA_EXPORT const float VLT_IMPRESSION_MINIMUM_AREA_RATIO;
/// Seconds.
extern VELOTRA_EXPORT const double VLT_IMPRESSION_MINIMUM_DURATION;
extern VELOTRA_EXPORT const std::int64_t VLT_PRELOAD_COUNT;
extern VELOTRA_EXPORT const float VLT_PARALLEL_REQUEST_TIMEOUT;

extern VELOTRA_EXPORT const char* const DEFAULT_USER_AGENT;

/// The campaign API's version-3 base address: production, pre-production and
/// staging server, as fixed when the library was built (the provider may use
/// other addresses given in the environment).
extern VELOTRA_EXPORT const char* const VLT_API_URL;
extern VELOTRA_EXPORT const char* const VLT_API_URL_BETA;
extern VELOTRA_EXPORT const char* const VLT_API_URL_ALPHA;

/// The inquiry page: production server, and (both others) pre-production server.
extern VELOTRA_EXPORT const char* const INQUIRY_URL;
extern VELOTRA_EXPORT const char* const INQUIRY_URL_BETA;
extern VELOTRA_EXPORT const char* const INQUIRY_URL_ALPHA;

/// "minimum_stay_duration"
extern VELOTRA_EXPORT const char* const kExtraMinimumStayDuration;
/// Posted when the session and the auth token are ready.
extern VELOTRA_EXPORT const char* const VLTSessionRegisteredNotification;
/// Posted by the reachability notifier when the network status changes.
extern VELOTRA_EXPORT const char* const kVLTReachabilityChangedNotification;

}  // namespace velotra
