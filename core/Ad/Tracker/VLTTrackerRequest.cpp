#include "core/Ad/Tracker/VLTTrackerRequest.h"

#include "core/Network/VLTRequest.h"
#include "core/Utils/VLTJson.h"
#include "core/Utils/VLTLog.h"
#include "platform/RunLoop.h"

#include <algorithm>
#include <utility>

namespace velotra {
namespace {

namespace url_error = platform::url_error;

constexpr std::size_t kMaxReplyDepth = 512;

std::string jsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Whether the text nests arrays and objects deeper than `limit` (outside strings).
bool nestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

platform::Error parseError(const VLTHttpResponse& response, std::string message) {
    platform::Error error(url_error::kDomain, url_error::kCannotParseResponse, std::move(message));
    error.userInfo[platform::error_key::kHttpStatusCode] = response.statusCode;
    return error;
}

// The reply of a completed call, or the error that fails it.
std::pair<Json, std::optional<platform::Error>> readReply(const VLTHttpResponse& response, bool acceptBareValue) {
    if (response.error) return {Json(), response.error};
    try {
        if (isBlank(response.body)) return {Json(nullptr), std::nullopt};
        if (nestsDeeperThan(response.body, kMaxReplyDepth)) return {Json(), parseError(response, "reply nested too deeply")};
        Json value = Json::parse(response.body, nullptr, false);
        if (value.is_discarded()) return {Json(), parseError(response, "reply is not JSON")};
        if (!acceptBareValue && !value.is_object() && !value.is_array())
            return {Json(), parseError(response, "reply is a bare JSON value")};
        json::removeNulls(value);
        return {std::move(value), std::nullopt};
    } catch (const std::exception& e) {
        return {Json(), parseError(response, e.what())};
    }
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
    if (VLTLoggingEnabled()) VLTLog("Requesting POST " + url + " with params " + jsonText(params));
    VLTHttpRequest request =
        makeRequest("POST", url, asJson ? "application/json" : "application/x-www-form-urlencoded");
    try {
        if (!params.is_null() && !params.is_object()) throw std::invalid_argument("parameters must be a JSON object");
        if (asJson) {
            request.body = params.is_null() ? std::string() : jsonText(params);
        } else {
            request.body = VLTRequest::formEncode(params);
        }
    } catch (const std::exception& e) {
        platform::Error error(url_error::kDomain, url_error::kUnknown, e.what());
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
                if (response.statusCode != 0) failed = std::move(response);
                onFailure(*outcome.second, failed);
                return;
            }
            VLTLog("POST succeeded. " + url);
            if (onSuccess) onSuccess(outcome.first);
        });
}

}  // namespace velotra
