/*
 * Builds and sends each VLTRequest call. It joins the base URL and path, and encodes the caller's
 * parameters, merged over the default parameters unless that is switched off, as a query, a form
 * body or a JSON body. It sets Content-Type, then the supplier headers, then the default headers,
 * logs the request with secrets redacted, and hands it to the shared HTTP client. For form and
 * query calls, the default parameters are encoded once per device-facts object and app id, kept in
 * a process-wide cache, and spliced between the caller's keys by key order, with the network type
 * inserted fresh for each call. Failures found before sending are posted to the main run loop,
 * while transport failures and replies come back through the client's callback, which logs and
 * forwards them.
 */
#include <velotra/core/Network/VLTRequest.h>

#include <velotra/core/Network/VLTParamsBuilder.h>
#include <velotra/core/Network/VLTRequestHeaders.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTDeviceInfo.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Foundation/AsciiCase.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <mutex>

namespace velotra {
namespace {

namespace url_error = platform::url_error;
namespace error_key = platform::error_key;

// Replaces every secret header value, and every value under a secret key, in logged headers,
// params and replies.
constexpr const char* kRedacted = "<redacted>";

using platform::equalsIgnoringCase;

// Names compare without regard to case, so a supplier's "authorization" is hidden too.
bool isSecretHeader(std::string_view name) {
    return equalsIgnoringCase(name, "Authorization") || equalsIgnoringCase(name, "x-api-key");
}

bool isSecretKey(std::string_view key) {
    // "event_api_key" (the analytics app info) becomes the uploads' "x-api-key".
    return equalsIgnoringCase(key, "token") || equalsIgnoringCase(key, "session_key") ||
           equalsIgnoringCase(key, "event_api_key");
}

// Returns a deep copy in which each value under a secret key, at any depth and inside arrays of
// objects, is swapped whole for the marker, so a secret object's members are not walked. It is
// used only for logging; the params that are sent stay untouched.
Json redacted(const Json& value) {
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            out[it.key()] = isSecretKey(it.key()) ? Json(kRedacted) : redacted(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& e : value) out.push_back(redacted(e));
        return out;
    }
    return value;
}

// An insertion-ordered object keeps send order in the log, and a later duplicate name overwrites
// in place. The replace handler substitutes invalid UTF-8 instead of throwing during dump.
std::string headersText(const VLTHttpHeaders& headers) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : headers) out[name] = isSecretHeader(name) ? std::string(kRedacted) : value;
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Recurses so that {"a":{"b":[1,2]}} yields the pairs a[b][]=1 and a[b][]=2 before
// percent-encoding. A separator goes in only when `out` already has text, so the first pair in a
// fresh string has none.
void appendFormPair(std::string& out, const std::string& name, const Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) appendFormPair(out, name + "[" + it.key() + "]", it.value());
        return;
    }
    if (value.is_array()) {
        for (const auto& e : value) appendFormPair(out, name + "[]", e);
        return;
    }
    if (!out.empty()) out.push_back('&');
    platform::appendPercentEncoded(out, name);
    out.push_back('=');
    // A null value leaves "name=" with nothing after it.
    if (value.is_string()) {
        platform::appendPercentEncoded(out, value.get_ref<const std::string&>());
    } else if (value.is_boolean()) {
        out += value.get<bool>() ? "true" : "false";
    } else if (value.is_number_integer()) {
        // Digits and a minus sign, as JSON writes them; none needs encoding.
        char digits[24];
        // 24 bytes hold the longest int64 (20 characters with the sign) and uint64 (20 digits).
        // Unsigned is tested first because it is a subset of integers, and values above the int64
        // maximum would not fit get<std::int64_t>.
        const auto written = value.is_number_unsigned()
                                 ? std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>())
                                 : std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>());
        out.append(digits, written.ptr);
    } else if (!value.is_null()) {
        // Floating-point values take their JSON text, percent-encoded because it may hold bytes
        // outside the unreserved set.
        platform::appendPercentEncoded(out, http::jsonText(value));
    }
}

// The default parameters encoded once, as one text of their "key=value"
// pairs in key order joined by "&", with each pair's key and place in it. The
// network type, read for each request, has its pair there as "key=": its
// value goes in at `networkValueAt`. Kept for one set of device facts and
// one app id.
struct EncodedDefaults {
    // Byte range [begin, end) in `text` of one key's pair, after its '&'; a nested value's several
    // pairs share one entry.
    struct Entry {
        std::string key;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // Compared by pointer, not content, so only a new facts object causes a rebuild.
    std::shared_ptr<const VLTDeviceFacts> facts;
    std::optional<std::string> appId;
    std::string text;
    std::vector<Entry> entries;
    // Offset just after the network key's "=", where each call inserts its encoded network type.
    std::size_t networkValueAt = 0;
};

// Returns the cached encoding when its facts pointer and app id match the current ones. Otherwise
// it builds a new encoding outside the lock and stores it; two threads may both build, and the
// later store wins with equal content.
std::shared_ptr<const EncodedDefaults> encodedDefaults() {
    struct Cache {
        std::mutex mutex;
        std::shared_ptr<const EncodedDefaults> current;
    };
    static auto* cache = new Cache();  // lives for the process
    auto facts = VLTDeviceInfo::cachedFacts();
    auto appId = VLTCurrentAppId();
    {
        std::lock_guard lock(cache->mutex);
        const auto& current = cache->current;
        if (current && current->facts == facts && current->appId == appId) return current;
    }
    auto fresh = std::make_shared<EncodedDefaults>();
    const std::string networkKey = VLTParamsBuilder::kNetworkTypeKey;
    bool networkPlaced = false;
    // A null `value` marks the network placeholder.
    auto add = [&](const std::string& key, const Json* value) {
        std::string pair;
        if (value) {
            appendFormPair(pair, key, *value);
            // Returning before the '&' keeps the text free of an empty pair and adds no entry for
            // the key.
            if (pair.empty()) return;  // an empty object or array sends nothing
        }
        if (!fresh->text.empty()) fresh->text.push_back('&');
        EncodedDefaults::Entry entry{key, fresh->text.size(), 0};
        if (value) {
            fresh->text += pair;
        } else {
            platform::appendPercentEncoded(fresh->text, key);
            fresh->text.push_back('=');
            fresh->networkValueAt = fresh->text.size();
            networkPlaced = true;
        }
        entry.end = fresh->text.size();
        fresh->entries.push_back(std::move(entry));
    };
    const Json defaults = VLTParamsBuilder::deviceDefaults(appId, *facts);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // Places the network placeholder before the first default key not less than it, keeping
        // entries in ascending key order for formEncodeWithDefaults. For example, defaults a and c
        // with network key b give "a=..&b=&c=..", with networkValueAt just after "b=".
        if (!networkPlaced && networkKey <= it.key()) add(networkKey, nullptr);
        // A default value for the network key itself is dropped in favour of the per-call
        // placeholder.
        if (it.key() != networkKey) add(it.key(), &it.value());
    }
    // Reached when the network key sorts after every default, or there are no defaults; it goes
    // last.
    if (!networkPlaced) add(networkKey, nullptr);
    fresh->facts = std::move(facts);
    fresh->appId = std::move(appId);
    // The lock covers only the store; the encoding was built without it.
    std::lock_guard lock(cache->mutex);
    cache->current = fresh;
    return fresh;
}

// formEncode of the default parameters with `params` merged over them (a
// caller's key replaces the default's), without building the merged object:
// the defaults come encoded from encodedDefaults, in runs of their text
// between the caller's keys, as a JSON object orders its keys.
std::string formEncodeWithDefaults(const Json& params) {
    const auto defaults = encodedDefaults();
    const auto& entries = defaults->entries;
    const std::string networkType = VLTDeviceInfo::networkType();
    std::string out;
    // The extra 128 bytes are a starting allowance for the caller's pairs; the string grows past
    // it as needed.
    out.reserve(defaults->text.size() + networkType.size() + 128);
    // The defaults' entries [from, to), as one run of their text.
    auto addDefaults = [&](std::size_t from, std::size_t to) {
        if (from >= to) return;
        if (!out.empty()) out.push_back('&');
        // Consecutive entries are contiguous in `text`, so one append copies a whole run with its
        // inner '&'s.
        const std::size_t begin = entries[from].begin, end = entries[to - 1].end;
        const std::size_t at = defaults->networkValueAt;
        // The network value is inserted only when the placeholder lies in this run; at == end when
        // the run ends with the network entry. When a caller key replaced the network key, no run
        // contains it.
        if (at < begin || at > end) {
            out.append(defaults->text, begin, end - begin);
            return;
        }
        out.append(defaults->text, begin, at - begin);
        platform::appendPercentEncoded(out, networkType);
        out.append(defaults->text, at, end - at);
    };
    std::size_t next = 0;
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            const std::string& key = it.key();
            std::size_t stop = next;
            while (stop < entries.size() && entries[stop].key < key) ++stop;
            addDefaults(next, stop);
            next = stop;
            // A default with the caller's very key is skipped, so the caller's value replaces it.
            if (next < entries.size() && entries[next].key == key) ++next;
            // An empty object or array appends nothing here, and its default was already skipped,
            // so the key is absent from the text.
            appendFormPair(out, key, it.value());
        }
    }
    // Emits the remaining defaults; with non-object params this is the whole default text.
    addDefaults(next, entries.size());
    return out;
}

// Puts `query` before any fragment, joined by '?' when the URL has none yet and '&' otherwise;
// "h/p?x=1#f" plus "a=1" gives "h/p?x=1&a=1#f". A URL ending in '?' or '&' gets no extra joiner.
std::string withQuery(const std::string& url, const std::string& query) {
    if (query.empty()) return url;
    auto hash = url.find('#');
    std::string head = url.substr(0, hash);
    std::string tail = hash == std::string::npos ? std::string() : url.substr(hash);
    char joiner = head.find('?') == std::string::npos ? '?' : '&';
    if (!head.empty() && (head.back() == '?' || head.back() == '&')) return head + query + tail;
    return head + joiner + query + tail;
}

// Posting to the main run loop means the failure callback and its log line never run inside the
// caller's get or post; everything is captured by value.
void failLater(const char* method, const std::string& shownPath, platform::Error error,
               VLTRequest::FailureCallback onFailure) {
    platform::RunLoop::main().post([method, shownPath, error = std::move(error), onFailure = std::move(onFailure)] {
        VLTLog(std::string(method) + " failed. " + shownPath + " " + error.description());
        if (onFailure) onFailure(VLTError::errorWithRawError(error, error.httpStatusCode()));
    });
}

// A callback that reads the reply, as one that may take it (an empty one stays empty).
VLTRequest::TakingSuccessCallback readingCallback(VLTRequest::SuccessCallback onSuccess) {
    // Keeps an empty callback empty, so the `if (onSuccess)` test in send's reply handler still
    // skips it.
    if (!onSuccess) return {};
    return [onSuccess = std::move(onSuccess)](Json&& reply) { onSuccess(reply); };
}

}  // namespace

// A nullopt base URL gives the same object as requestWithoutBaseUrl.
std::shared_ptr<VLTRequest> VLTRequest::requestWithBaseUrl(std::optional<std::string> baseUrl) {
    return std::make_shared<VLTRequest>(std::move(baseUrl));
}

std::shared_ptr<VLTRequest> VLTRequest::requestWithoutBaseUrl() {
    return std::make_shared<VLTRequest>(std::nullopt);
}

VLTRequest::VLTRequest(std::optional<std::string> baseUrl) : baseUrl_(std::move(baseUrl)) {}

void VLTRequest::addHeaderDelegate(std::shared_ptr<VLTRequestHeaderDelegate> delegate) {
    if (!delegate) return;
    // Duplicates are found by pointer identity, not by the headers they give.
    std::lock_guard lock(mutex_);
    if (std::find(headerDelegates_.begin(), headerDelegates_.end(), delegate) == headerDelegates_.end())
        headerDelegates_.push_back(std::move(delegate));
}

// Returns a copy, so mergeHeaders calls the suppliers without the lock held, and a supplier that
// calls back into this object does not block on the non-recursive mutex.
std::vector<std::shared_ptr<VLTRequestHeaderDelegate>> VLTRequest::headerDelegates() const {
    std::lock_guard lock(mutex_);
    return headerDelegates_;
}

void VLTRequest::setIgnoreDefaultParams(bool ignore) {
    std::lock_guard lock(mutex_);
    ignoreDefaultParams_ = ignore;
}

bool VLTRequest::ignoreDefaultParams() const {
    std::lock_guard lock(mutex_);
    return ignoreDefaultParams_;
}

void VLTRequest::get(const std::string& path, const Json& params, SuccessCallback onSuccess,
                     FailureCallback onFailure) {
    send("GET", path, params, Encoding::Query, kDefaultTimeout, readingCallback(std::move(onSuccess)), std::move(onFailure));
}

void VLTRequest::get(const std::string& path, const Json& params, double timeout, SuccessCallback onSuccess,
                     FailureCallback onFailure) {
    send("GET", path, params, Encoding::Query, timeout, readingCallback(std::move(onSuccess)), std::move(onFailure));
}

void VLTRequest::getTakingReply(const std::string& path, const Json& params, double timeout,
                                TakingSuccessCallback onSuccess, FailureCallback onFailure) {
    send("GET", path, params, Encoding::Query, timeout, std::move(onSuccess), std::move(onFailure));
}

void VLTRequest::post(const std::string& path, const Json& params, SuccessCallback onSuccess,
                      FailureCallback onFailure) {
    send("POST", path, params, Encoding::Form, kDefaultTimeout, readingCallback(std::move(onSuccess)), std::move(onFailure));
}

void VLTRequest::post(const std::string& path, const Json& params, double timeout, SuccessCallback onSuccess,
                      FailureCallback onFailure) {
    send("POST", path, params, Encoding::Form, timeout, readingCallback(std::move(onSuccess)), std::move(onFailure));
}

void VLTRequest::post(const std::string& path, const Json& params, bool isJson, SuccessCallback onSuccess,
                      FailureCallback onFailure) {
    send("POST", path, params, isJson ? Encoding::Json : Encoding::Form, kDefaultTimeout,
         readingCallback(std::move(onSuccess)), std::move(onFailure));
}

void VLTRequest::post(const std::string& path, const Json& params, bool isJson, double timeout,
                      SuccessCallback onSuccess, FailureCallback onFailure) {
    send("POST", path, params, isJson ? Encoding::Json : Encoding::Form, timeout,
         readingCallback(std::move(onSuccess)), std::move(onFailure));
}

// The leading "/" matches the separator makeRequestUrlForPath puts between the base URL and the
// path.
std::string VLTRequest::logPath(const std::string& path) const {
    // Relative paths as "/path"; a whole URL (no base URL) as it is.
    return baseUrl_ ? "/" + path : path;
}

std::string VLTRequest::makeRequestUrlForPath(const std::string& path) const {
    if (baseUrl_) return *baseUrl_ + "/" + path;
    return path;
}

Json VLTRequest::makeRequestParams(const Json& params) const {
    // With defaults switched off, the caller's value passes through unchanged, null included.
    if (ignoreDefaultParams()) return params;
    VLTParamsBuilder builder;
    builder.merge(params);
    return std::move(builder).build();
}

VLTHttpHeaders VLTRequest::getHeaders(const std::string& url) const {
    VLTHttpHeaders headers;
    mergeHeaders(headers, url);
    return headers;
}

// Suppliers come first and defaults last, so a default header replaces a supplier's header of the
// same name while keeping its position.
void VLTRequest::mergeHeaders(VLTHttpHeaders& headers, const std::string& url) const {
    for (const auto& delegate : headerDelegates()) {
        // getHeader() returns a fresh map, so its names and values can be moved out.
        for (auto& [name, value] : delegate->getHeader()) http::setHeader(headers, std::move(name), std::move(value));
    }
    for (const auto& [name, value] : *VLTRequestHeaders::sharedDefaultHeaders(url)) http::setHeader(headers, name, value);
}

std::string VLTRequest::formEncode(const Json& params) {
    std::string out;
    // Null or non-object params encode to empty text, so no query is added and the form body is
    // empty.
    if (!params.is_object()) return out;
    for (auto it = params.begin(); it != params.end(); ++it) appendFormPair(out, it.key(), it.value());
    return out;
}

void VLTRequest::send(const char* method, const std::string& path, const Json& callerParams, Encoding encoding,
                      double timeout, TakingSuccessCallback onSuccess, FailureCallback onFailure) {
    VLTHttpRequest request;
    const std::string shownPath = logPath(path);
    try {
        // Only null or an object is accepted; anything else fails through the main run loop
        // without sending.
        if (!callerParams.is_null() && !callerParams.is_object()) {
            failLater(method, shownPath,
                      platform::Error(url_error::kDomain, url_error::kUnknown, "parameters must be a JSON object"),
                      std::move(onFailure));
            return;
        }
        std::string url = makeRequestUrlForPath(path);
        // A form or query with the defaults is encoded without the merged
        // object, which only a JSON body, the log or a request without defaults needs.
        const bool withoutObject =
            encoding != Encoding::Json && !ignoreDefaultParams() && !VLTLoggingEnabled();
        // With withoutObject, `params` stays null; the JSON branch and the logging never read it
        // in that case, since both rule out withoutObject.
        Json params = withoutObject ? Json() : makeRequestParams(callerParams);
        // Lazy, so that only the Query and Form cases encode.
        auto formText = [&] { return withoutObject ? formEncodeWithDefaults(callerParams) : formEncode(params); };

        request.method = method;
        request.timeoutSeconds = timeout;
        request.headers.reserve(8);
        // Added first, so a supplier or default header named Content-Type replaces it in place; a
        // GET also carries the form type.
        request.headers.emplace_back("Content-Type", encoding == Encoding::Json
                                                         ? "application/json"
                                                         : "application/x-www-form-urlencoded");
        mergeHeaders(request.headers, url);

        switch (encoding) {
            case Encoding::Query: url = withQuery(url, formText()); break;
            case Encoding::Form: request.body = formText(); break;
            case Encoding::Json:
                // A JSON call with null params sends no body.
                if (!params.is_null()) request.body = http::jsonText(params);
                break;
        }
        request.url = std::move(url);

        // Logging forces the merged object to be built, so the full defaults-plus-caller set is
        // logged; null logs as {}.
        if (VLTLoggingEnabled()) {
            VLTLog(std::string("Requesting ") + method + " " + shownPath + " with headers " +
                   headersText(request.headers) + ", params " +
                   http::jsonText(params.is_null() ? Json::object() : redacted(params)));
        }
    } catch (const std::exception& e) {
        // Any std::exception thrown while building fails through the same posted path.
        failLater(method, shownPath, platform::Error(url_error::kDomain, url_error::kUnknown, e.what()),
                  std::move(onFailure));
        return;
    }

    const bool isGet = std::string_view(method) == "GET";
    // Parsed (and its nulls removed) on the client's worker, not the main thread.
    request.replyFormat = isGet ? VLTHttpRequest::ReplyFormat::Json : VLTHttpRequest::ReplyFormat::JsonOrBareValue;
    request.serviceCall = true;
    // `method` always comes from a string literal in get, getTakingReply or post, so the lambda
    // may keep the pointer after send returns.
    VLTHttpClient::shared().send(
        std::move(request),
        [method, shownPath, onSuccess = std::move(onSuccess),
         onFailure = std::move(onFailure)](VLTHttpResponse response) {
            std::optional<platform::Error> error = std::move(response.error);
            Json reply = std::move(response.json);
            if (error) {
                VLTLog(std::string(method) + " failed. " + shownPath + " " + error->description());
                if (onFailure) onFailure(VLTError::errorWithRawError(*error, error->httpStatusCode()));
                return;
            }
            // Success logging redacts secrets in the reply and trims it to an excerpt.
            if (VLTLoggingEnabled())
                VLTLog(std::string(method) + " succeeded. " + shownPath + " " +
                       platform::log::excerpt(http::jsonText(redacted(reply))));
            // The reply is moved into the callback, so a taking callback owns it without a copy.
            if (onSuccess) onSuccess(std::move(reply));
        });
}

}  // namespace velotra
