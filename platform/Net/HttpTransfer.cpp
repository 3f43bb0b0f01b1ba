/*
 * Runs one HTTP transfer on a pooled libcurl easy handle and turns what the handle reports into a
 * response or an error. setHandleDefaults sets the options that never change, once per new handle.
 * Transfer::setUp sets everything else for each transfer and points the body, header and progress
 * callbacks at the Transfer, so they write straight into its response and flags. readOutcome then
 * reads those flags together with libcurl's result code. deliver posts the completion to the main
 * run loop, where it is dropped if the transport was reset or the caller cancelled in the
 * meantime.
 */
#include <velotra/platform/Net/HttpTransfer.h>

#include <velotra/platform/Net/HttpText.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <algorithm>

namespace velotra::platform::http {

namespace {

// The one mapping of libcurl's results to the URL error codes.
std::int64_t urlErrorCode(CURLcode result) {
    // Any code not listed here becomes kUnknown; readOutcome calls this only for a result other
    // than CURLE_OK.
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT: return url_error::kTimedOut;
        case CURLE_URL_MALFORMAT: return url_error::kBadURL;
        case CURLE_UNSUPPORTED_PROTOCOL: return url_error::kUnsupportedURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return url_error::kCannotFindHost;
        case CURLE_COULDNT_CONNECT: return url_error::kCannotConnectToHost;
        // These failures come after a connection was made, so they all count as a lost connection.
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return url_error::kNetworkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS: return url_error::kHTTPTooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED: return url_error::kDataLengthExceedsMaximum;
        case CURLE_BAD_CONTENT_ENCODING: return url_error::kCannotDecodeContentData;
        case CURLE_WEIRD_SERVER_REPLY: return url_error::kBadServerResponse;
        case CURLE_ABORTED_BY_CALLBACK: return url_error::kCancelled;
        // Every TLS handshake and certificate failure maps to the one secure-connection code.
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return url_error::kSecureConnectionFailed;
        default: return url_error::kUnknown;
    }
}

// A service call is Service whatever limitConnections says; the kind chooses which admission
// limits the ticket counts against.
AdmissionScheduler::Kind kindOf(const HttpTransport::Request& request) {
    if (request.serviceCall) return AdmissionScheduler::Kind::Service;
    return request.limitConnections ? AdmissionScheduler::Kind::Bulk : AdmissionScheduler::Kind::Other;
}

// Any return other than n makes libcurl end the transfer with CURLE_WRITE_ERROR, which readOutcome
// tells apart through truncated and oversize.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->received();
    auto& body = t->response.body;
    const std::size_t limit = t->request.maxBodyBytes;
    if (!t->reserved) {
        // The body is grown once to its announced length, not from empty.
        t->reserved = true;
        curl_off_t length = -1;
        // The reservation is capped at the limit, so a huge announced length never allocates past
        // maxBodyBytes.
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            body.reserve(std::min(static_cast<std::size_t>(length), limit));
    }
    // Example: limit 100, body 90, a 20-byte chunk; when truncating, 10 bytes are appended to
    // reach exactly 100, otherwise nothing is appended and oversize is set. The min keeps the
    // subtraction from wrapping.
    if (body.size() + n > limit) {
        if (t->request.truncateOversize) {
            body.append(data, limit - std::min(limit, body.size()));
            t->response.truncated = true;
        } else {
            t->oversize = true;
        }
        return 0;  // stops the transfer
    }
    body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->received();
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response starts (a followed redirect or an interim 1xx): keep only the last one's.
        t->response.headers.clear();
        t->response.body.clear();
        t->reserved = false;
        return n;
    }
    const auto colon = line.find(':');
    // The blank line that ends the headers, and any line without a name before a colon, are
    // skipped but still acknowledged with n so the transfer goes on.
    if (colon == std::string_view::npos || colon == 0) return n;
    // Trimmed straight into the kept field, with no copy on the way; room
    // for a usual reply's fields at once instead of growing one at a time.
    auto& headers = t->response.headers;
    if (headers.empty()) headers.reserve(8);
    auto& [name, value] = headers.emplace_back();
    // appendHeaderText trims the text, so the line's trailing CR LF does not stay in the value.
    appendHeaderText(name, line.substr(0, colon));
    appendHeaderText(value, line.substr(colon + 1));
    return n;
}

// This runs only when the request has a cancel flag (setUp turns progress on just then); returning
// 1 ends the transfer with CURLE_ABORTED_BY_CALLBACK, which maps to kCancelled.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled() ? 1 : 0;
}

}  // namespace

Error urlError(std::int64_t code, std::string message) {
    return Error(url_error::kDomain, code, std::move(message));
}

void deliver(const std::shared_ptr<Generation>& generation, std::uint64_t started,
             std::shared_ptr<const std::atomic<bool>> cancelled, HttpTransport::Completion completion,
             HttpTransport::Response response) {
    if (!completion) return;
    RunLoop::main().post([generation, started, cancelled = std::move(cancelled), completion = std::move(completion),
                          response = std::move(response)]() mutable {
        // The generation is compared when the task runs, not when it is posted, so a reset in
        // between still drops the completion.
        if (generation->value.load() != started) return;
        if (cancelled && cancelled->load()) return;
        completion(std::move(response));
    });
}

// A service call gets an empty origin key and so counts against no origin.
Transfer::Transfer(HttpTransport::Request rq, HttpTransport::Completion done, std::uint64_t started,
                   Steady::time_point deadline)
    : Ticket(kindOf(rq), deadline, rq.serviceCall ? std::string() : originKey(rq.url)),
      request(std::move(rq)),
      completion(std::move(done)),
      generation(started) {}

Transfer::~Transfer() {
    // easy is null once recycle has taken the handle back into the pool, so a pooled handle
    // outlives its transfer.
    if (easy) curl_easy_cleanup(easy);
}

void setHandleDefaults(CURL* e) {
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A transfer that ends while its name is looked up lets the lookup's
    // thread run on, detached, instead of waiting for it here (a resolver
    // that does not answer holds it for up to its own time-out).
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
}

void Transfer::setUp(long leftMs) {
    CURL* e = easy;
    const auto& rq = request;
    curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
    // With maxRedirects 0 the 3xx reply is kept as it came, and readOutcome reports its Location
    // as redirectURL.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, rq.maxRedirects > 0 ? 1L : 0L);
    // The bound is unused while redirects are not followed.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, rq.maxRedirects > 0 ? static_cast<long>(rq.maxRedirects) : 0L);
    // 0: no bound of libcurl's (a truncating transfer cuts the body itself).
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(rq.truncateOversize ? 0 : rq.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    // Progress callbacks run only when there is a cancel flag to poll.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, rq.cancelled ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, leftMs);
    // Clears the fresh connection that sendAgain may have asked for on this pooled handle.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 0L);
    // The method: the body (or none: CURLOPT_POSTFIELDS makes a POST even
    // without one, and HTTPGET then makes it a GET again), HEAD's "no body",
    // and any other method's name.
    const bool get = rq.method == "GET";
    const bool head = !get && rq.method == "HEAD";
    const bool post = !get && !head && rq.method == "POST";
    // Example: DELETE with no body gets HTTPGET and then CUSTOMREQUEST "DELETE"; PUT with a body
    // gets POSTFIELDS plus CUSTOMREQUEST "PUT"; POST with no body still sends an empty body.
    const bool sendsBody = post || (!get && !head && !rq.body.empty());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sendsBody ? rq.body.size() : 0));
    // libcurl does not copy POSTFIELDS, so the body must stay in request for as long as the
    // transfer runs.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, sendsBody ? rq.body.data() : nullptr);
    if (!sendsBody) curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Reset to 0 on each transfer, because a pooled handle may still carry an earlier HEAD.
    curl_easy_setopt(e, CURLOPT_NOBODY, head ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, get || head || post ? nullptr : rq.method.c_str());
    // When the list is rebuilt, request.headers is moved into the HeaderList and left empty.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.listFor(request.headers));
}

curl_slist* HeaderList::listFor(HttpHeaders& fields) {
    // Equal fields reuse the kept list with no allocation, and request.headers is left as it was.
    if (list_ && fields == fields_) return list_;
    curl_slist_free_all(std::exchange(list_, nullptr));
    bool expectGiven = false;
    std::string line;
    for (const auto& [name, value] : fields) {
        line.clear();
        appendHeaderText(line, name);
        if (line.empty()) continue;
        if (sameHeaderName(line, "Expect")) expectGiven = true;
        const std::size_t nameLength = line.size();
        line += ": ";
        appendHeaderText(line, value);
        // "Name;" is how libcurl sends a field with an empty value.
        if (line.size() == nameLength + 2) line.replace(nameLength, 2, ";");
        list_ = curl_slist_append(list_, line.c_str());
    }
    // "Expect:" with nothing after it keeps libcurl from sending Expect: 100-continue and holding
    // back the body.
    if (!expectGiven) list_ = curl_slist_append(list_, "Expect:");
    fields_ = std::move(fields);
    return list_;
}

// Status, URLs and length are read even when the transfer failed, so an error reply keeps them.
std::optional<Error> Transfer::readOutcome(CURLcode result) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    // This is the URL after any redirects; it falls back to the request's URL when libcurl gives
    // none.
    response.url = effective ? effective : request.url;
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        response.contentLength = length;
    if (request.maxRedirects == 0) {
        char* location = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            response.redirectURL = location;
    }
    // Checked first, because a refused chunk also ends as CURLE_WRITE_ERROR; the partial body is
    // cleared so it is not handed out.
    if (oversize || result == CURLE_FILESIZE_EXCEEDED) {
        response.body.clear();
        return urlError(url_error::kDataLengthExceedsMaximum, "reply larger than the size bound");
    }
    if (result == CURLE_WRITE_ERROR && response.truncated) return std::nullopt;  // cut at the bound as asked
    // Checked before the generic mapping, because the prerequest abort surfaces as a libcurl error
    // that would map to another code.
    if (resendRefused)
        return urlError(url_error::kNetworkConnectionLost,
                        "the connection closed without a reply; the request may have reached the server and is not "
                        "sent again");
    if (result != CURLE_OK)
        return urlError(urlErrorCode(result), errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
    return std::nullopt;
}

}  // namespace velotra::platform::http
