#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velotra::testing {
class HttpTransportTestAccess;
}

namespace velotra::platform {

/// Header fields in the order they are sent or received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// The one HTTP transport of the process: every transfer of the kit (its
/// requests, web pages, images) goes through it, over one libcurl multi handle
/// and its shared connection and DNS caches.
///
/// Trust: the URL, headers and body come from callers and are checked here,
/// whatever the caller: only http and https (redirect targets included), TLS
/// peer and host verification always on, CR, LF and NUL removed from header
/// names and values, every reply bounded in size and every transfer in time.
/// Each transfer is a fresh session: no cookie engine, no netrc, no HSTS or
/// alt-svc files, no stored credentials.
///
/// Replies: a kept connection that receives anything while idle is closed,
/// never reused, so what waited there is never taken for a reply. An
/// idempotent request (GET, HEAD, PUT, DELETE, OPTIONS, TRACE) that fails on
/// a kept connection before a byte of its reply is sent once more, on a new
/// one; any other request that may have reached the server is never sent
/// again: it fails with url_error::kNetworkConnectionLost.
///
/// Threads: send() may be called from any thread and returns at once. The
/// transfers run on the main run loop (platform::RunLoop::main()): libcurl's
/// sockets are watched in the loop's own wait and its timers are the loop's,
/// so a reply costs the main thread no hand-off. A transfer sent on the main
/// thread between runs of the main loop (from a host's own event) that may
/// start at once (see Request::limitConnections and serviceCall) starts
/// inside send(): its request may be on its way when send() returns, and the
/// host is not woken for it; of a burst sent before the loop runs again,
/// only the first kStartsInsideSend start so (and the kit's service calls),
/// and the others at the loop's next run, which the host is woken for, so
/// that the host's event stays short. One sent inside a run (a task, a completion, a timer) or from
/// within the transport's own work starts at that run's end; one sent from
/// another thread at the loop's next turn. Every completion runs on the main
/// queue, never inside send(); exactly one per transfer unless it was
/// cancelled or the transport was reset. Past that start, transfers move
/// only while the main loop runs (run(), runFor(), runUntilIdle() from a
/// host's loop watching wakeUpFileDescriptor()); a host that never runs it
/// could get no completion anyway, as completions are posted to it. Code on
/// the main thread that must wait for a transfer runs the loop
/// (RunLoop::runUntil) instead of blocking; when the loop has not run for
/// kLoopWaitWarning after a transfer was sent, one line says so (once per
/// process). A reply larger than 64 KiB whose caller asks for it to be
/// prepared (parsed) is prepared on the background queue before its
/// completion is posted; a smaller one on the main thread.
///
/// Lifetime: the shared transport lives for the process. Nothing of it runs
/// at exit: its handles and connections are left to the system, so a host
/// returns from main (or calls exit) whatever transfers are in flight and
/// however it drove the loop.
class VELOTRAPLATFORM_EXPORT HttpTransport {
public:
    struct Response;

    struct Request {
        /// An HTTP method token ("GET", "POST", ...).
        std::string method = "GET";
        /// Absolute http or https URL.
        std::string url;
        HttpHeaders headers;
        /// Sent for every method but GET and HEAD when not empty; a POST always sends one.
        std::string body;
        /// Whole-transfer limit in seconds of real time, counted from send()
        /// (the time it waits for a place included); not positive or not
        /// finite means kDefaultTimeoutSeconds. At most a day.
        double timeoutSeconds = kDefaultTimeoutSeconds;
        /// Body bytes accepted. A longer reply fails with
        /// url_error::kDataLengthExceedsMaximum, or with truncateOversize keeps
        /// what fits (Response::truncated) and ends there as a success.
        std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
        bool truncateOversize = false;
        /// 0: a redirect is answered as it came (its status, headers and
        /// Response::redirectURL), so the caller decides on each hop. Else up
        /// to this many http(s) hops are followed here.
        int maxRedirects = 0;
        /// Runs once the reply is complete, before the completion is posted
        /// (for work such as parsing): on the background queue for a body over
        /// 64 KiB, so that it does not hold up the main thread, else on the
        /// main thread. It may change the response and nothing else.
        std::function<void(Response&)> prepare;
        /// Set by the caller to abandon the transfer: it stops within a second
        /// and its completion does not run. A transfer still waiting for a
        /// place is dropped without being sent.
        std::shared_ptr<const std::atomic<bool>> cancelled;
        /// Bulk transfers (images, media reads) ask for this: the transfer
        /// waits, in the order sent, until fewer than kPerOrigin of them
        /// are in flight to its origin and fewer than kBulkInFlight in all, so
        /// that a burst of them holds a bounded number of connections and
        /// descriptors and leaves the others room. One that receives nothing
        /// for kBulkStallTimeout (before its first byte or later) fails with
        /// url_error::kTimedOut and gives its place back.
        bool limitConnections = false;
        /// The kit's own service calls ask for this: they take no place of an
        /// origin, wait only while kMaxInFlight are in flight, and start
        /// before every other waiting transfer. Every other transfer (a third
        /// party's: trackers, pages, images) waits until fewer than kPerOrigin
        /// of its kind are in flight to its origin and fewer than
        /// kThirdPartyInFlight of them in all, so that the places above those
        /// are always the kit's: trackers, pages or images never delay a
        /// service call. Waiting origins take turns: one that has just
        /// started a transfer goes behind the others that wait.
        bool serviceCall = false;
    };

    struct Response {
        /// Status of the last response; 0 when none arrived.
        std::int64_t statusCode = 0;
        /// Header fields of the last response, in order, trimmed.
        HttpHeaders headers;
        std::string body;
        /// The body was cut at Request::maxBodyBytes (truncateOversize).
        bool truncated = false;
        /// The announced length of the body, -1 when none was announced.
        std::int64_t contentLength = -1;
        /// The URL the last response came from.
        std::string url;
        /// A redirect's target, resolved against `url` (redirects not followed).
        std::optional<std::string> redirectURL;
        /// Nil when the transfer completed (whatever the status). Else a
        /// url_error (domain url_error::kDomain) with the failing URL in the
        /// user info.
        std::optional<Error> error;
    };

    using Completion = std::function<void(Response)>;

    static constexpr double kDefaultTimeoutSeconds = 60.0;
    static constexpr std::size_t kDefaultMaxBodyBytes = 16u * 1024u * 1024u;
    /// Connection limits (see Request::limitConnections and serviceCall).
    static constexpr std::size_t kPerOrigin = 6;
    static constexpr std::size_t kBulkInFlight = 32;
    static constexpr std::size_t kMaxInFlight = 256;
    static constexpr std::size_t kThirdPartyInFlight = 224;
    static constexpr std::chrono::seconds kBulkStallTimeout{5};
    /// A transfer to a host name (other than the kit's own calls) starts only
    /// while fewer than kLookupsPerName lookups of that name and fewer than
    /// kLookupsInFlight lookups of the process are in flight; else it waits
    /// for one to end, within its own time-out. One that ended while its
    /// lookup ran lets the lookup run on (a resolver that does not answer
    /// holds it for its own time-out, and waiting for it would hold the main
    /// thread), and that lookup counts for kAbandonedLookupHold.
    static constexpr std::size_t kLookupsPerName = 1;
    static constexpr std::size_t kLookupsInFlight = 16;
    static constexpr std::chrono::seconds kAbandonedLookupHold{10};
    /// Transfers sent between runs of the main loop that start inside send(),
    /// at most, until the loop runs (see Threads above).
    static constexpr std::size_t kStartsInsideSend = 4;
    /// A transfer sent while the main loop does not run for this long is
    /// reported in one log line (once per process): its host never runs the loop.
    static constexpr std::chrono::seconds kLoopWaitWarning{5};

    /// The process-wide transport, created on first use.
    static HttpTransport& shared();

    HttpTransport();
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    /// Starts the transfer (or queues it, or hands it to the main thread; see
    /// Threads above) and returns at once; `completion` (may be empty) runs on
    /// the main queue with the outcome, never inside this call. A URL that is not an absolute
    /// http(s) URL, or a method that is not a token, fails without a transfer.
    void send(Request request, Completion completion);

    /// "scheme://host:port" of an absolute http or https URL, scheme and host
    /// in lower case, the port always written (80/443 when the URL has none);
    /// nil for anything else. Parsed as the transfers parse URLs.
    static std::optional<std::string> originOf(std::string_view url);

private:
    friend class testing::HttpTransportTestAccess;
    /// The shared transport when it was made, else null (it is never made here).
    static HttpTransport* sharedIfMade();
    /// Drops every transfer in flight or waiting without a completion (also
    /// those whose completion is already queued) and closes every kept
    /// connection. This and the two test reads below are not exported.
    VELOTRAPLATFORM_NO_EXPORT void abandonTransfers();
    /// How long a transfer waits for the loop before the line is written, and
    /// whether it may be written again.
    VELOTRAPLATFORM_NO_EXPORT static void setLoopWaitWarning(std::chrono::milliseconds after);
    VELOTRAPLATFORM_NO_EXPORT static std::uint64_t mainLoopTurns();
    /// Transfers in flight and waiting for a place (main thread).
    VELOTRAPLATFORM_NO_EXPORT std::pair<std::size_t, std::size_t> transfersInFlightAndWaiting() const;
    /// How long a bulk transfer may receive nothing (main thread).
    VELOTRAPLATFORM_NO_EXPORT void setBulkStallTimeout(std::chrono::milliseconds after);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Appends a header name or value as it is sent: without CR, LF and NUL, and
/// without the blanks around it.
VELOTRAPLATFORM_EXPORT void appendHeaderText(std::string& out, std::string_view text);

/// Case-insensitive ASCII comparison of header names.
VELOTRAPLATFORM_EXPORT bool sameHeaderName(std::string_view a, std::string_view b);

/// The value of the first field named `name` (any case), nil when absent.
VELOTRAPLATFORM_EXPORT std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

}  // namespace velotra::platform
