/*
 * Sends tracker GETs and POSTs over the shared VLTHttpClient with only a Content-Type header and
 * the tracker timeout. readReply turns each completed call into a parsed reply or an error,
 * accepting a bare JSON value only for POST. A POST whose parameters cannot be encoded fails
 * without sending, and its failure is posted to the main run loop. Otherwise the client's response
 * is logged and handed to whichever callbacks were given.
 */
#include <velotra/core/Ad/Tracker/VLTTrackerRequest.h>

#include <velotra/core/Network/VLTRequest.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <algorithm>
#include <utility>

namespace velotra {
namespace {

namespace url_error = platform::url_error;

// The reply of a completed call, or the error that fails it.
std::pair<Json, std::optional<platform::Error>> readReply(const VLTHttpResponse& response, bool acceptBareValue) {
    // A transport error takes precedence, and the body is not parsed.
    if (response.error) return {Json(), response.error};
    return http::parseJsonReply(response, acceptBareValue);
}

VLTHttpRequest makeRequest(const char* method, const std::string& url, const char* contentType) {
    VLTHttpRequest request;
    request.method = method;
    request.url = url;
    request.headers.emplace_back("Content-Type", contentType);
    request.timeoutSeconds = VLTTrackerRequest::kTimeout;
    return request;
}

}  // namespace

void VLTTrackerRequest::get(const std::string& url) {
    VLTLog("Requesting GET " + url);
    VLTHttpClient::shared().send(makeRequest("GET", url, "application/x-www-form-urlencoded"),
                                 [url](VLTHttpResponse response) {
                                     auto outcome = readReply(response, false);
                                     if (outcome.second) {
                                         VLTLog("GET failed. " + url + " " + outcome.second->description());
                                     } else {
                                         VLTLog("GET succeeded. " + url);
                                     }
                                 });
}

void VLTTrackerRequest::post(const std::string& url, const Json& params, bool asJson, SuccessCallback onSuccess,
                             FailureCallback onFailure) {
    // Logging is checked first so the parameters are not turned into text when logging is off.
    if (VLTLoggingEnabled()) VLTLog("Requesting POST " + url + " with params " + http::jsonText(params));
    VLTHttpRequest request =
        makeRequest("POST", url, asJson ? "application/json" : "application/x-www-form-urlencoded");
    try {
        // Anything other than an object or null is refused, and any exception thrown while
        // encoding is caught the same way, becoming an unknown URL error.
        if (!params.is_null() && !params.is_object()) throw std::invalid_argument("parameters must be a JSON object");
        if (asJson) {
            // Null parameters give an empty JSON body, not the text null.
            request.body = params.is_null() ? std::string() : http::jsonText(params);
        } else {
            request.body = VLTRequest::formEncode(params);
        }
    } catch (const std::exception& e) {
        platform::Error error(url_error::kDomain, url_error::kUnknown, e.what());
        // The failure goes through the main run loop rather than being called directly, so, like a
        // network failure, it never arrives inside post().
        platform::RunLoop::main().post([url, error, onFailure = std::move(onFailure)] {
            VLTLog("POST failed. " + url + " " + error.description());
            if (onFailure) onFailure(error, std::nullopt);
        });
        return;
    }
    VLTHttpClient::shared().send(
        std::move(request),
        [url, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](VLTHttpResponse response) {
            auto outcome = readReply(response, true);
            if (outcome.second) {
                VLTLog("POST failed. " + url + " " + outcome.second->description());
                if (!onFailure) return;
                std::optional<VLTHttpResponse> failed;
                // A status code of 0 is treated as no response having arrived, so onFailure gets
                // nullopt. Otherwise it gets the response, such as the 503 in the tests.
                if (response.statusCode != 0) failed = std::move(response);
                onFailure(*outcome.second, failed);
                return;
            }
            VLTLog("POST succeeded. " + url);
            if (onSuccess) onSuccess(outcome.first);
        });
}

}  // namespace velotra
