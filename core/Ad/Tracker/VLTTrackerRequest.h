#pragma once

#include <velotra/core/Ad/Tracker/VLTTrackerRequestProtocol.h>

#include <memory>

namespace velotra {

/// Sends tracker calls (impression and click trackers, the playtime report,
/// video postbacks) over the kit's HTTP client, with its protocol limits (http
/// and https only, TLS verified, bounded replies), but as a plain call: the
/// only header is "Content-Type", no default parameters are added, and the URL
/// is used as given. Keeps no state: every call stands alone, nothing is
/// retried, queued or persisted. Outcomes arrive on the main queue, never
/// inside the call.
///
/// Replies are read as JSON with null-valued keys dropped; an empty body reads
/// as null. A GET accepts an object or a list, a POST also a bare value; any
/// other reply fails the call. Every line goes through the logging gate.
class VLTTrackerRequest : public VLTTrackerRequestProtocol {
public:
    VLTTrackerRequest() = default;

    static std::shared_ptr<VLTTrackerRequest> request() { return std::make_shared<VLTTrackerRequest>(); }

    /// `get:` - logs "Requesting GET <url>", then "GET succeeded. <url>" or
    /// "GET failed. <url> <error>".
    void get(const std::string& url) override;

    /// `post:withParams:asJSON:onSuccess:onFailure:` - logs "Requesting POST
    /// <url> with params <params>", then "POST succeeded. <url>" and calls
    /// onSuccess with the reply, or "POST failed. <url> <error>" and calls
    /// onFailure. `params` is a JSON object or null.
    void post(const std::string& url, const Json& params, bool asJson, SuccessCallback onSuccess,
              FailureCallback onFailure) override;

    /// The default time-out of a tracker call, in seconds.
    static constexpr double kTimeout = 60.0;
};

}  // namespace velotra
