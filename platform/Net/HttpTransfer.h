#pragma once

// One transfer of the HTTP transport: its request, its libcurl easy handle
// set up from the request, the reply as it arrives, and the outcome handed to
// its completion. Kit-internal; the transport drives it.

#include <velotra/platform/Net/AdmissionScheduler.h>
#include <velotra/platform/Net/HttpTransport.h>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

namespace velotra::platform::http {

using Steady = std::chrono::steady_clock;

/// Completions of transfers started before a reset are dropped.
struct Generation {
    std::atomic<std::uint64_t> value{0};
};

Error urlError(std::int64_t code, std::string message);

/// The header list libcurl sends for a transfer, with the request's fields it
/// was made from. It goes back to the pool with its easy handle, and the next
/// transfer on that handle sends it again when its fields are the same ones
/// (a service call's headers seldom change from one call to the next)
/// instead of making a new list.
class HeaderList {
public:
    HeaderList() = default;
    HeaderList(HeaderList&& other) noexcept
        : fields_(std::move(other.fields_)), list_(std::exchange(other.list_, nullptr)) {}
    HeaderList& operator=(HeaderList&& other) noexcept {
        std::swap(fields_, other.fields_);
        std::swap(list_, other.list_);
        return *this;
    }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list_); }

    /// The list to send for `fields`: the kept one when they equal the
    /// fields it was made from, else one made from them (the fields are
    /// then taken). Names and values lose CR, LF, NUL and surrounding
    /// blanks, a field without a name is left out, and "Expect:" is added
    /// unless the fields hold an Expect field.
    curl_slist* listFor(HttpHeaders& fields);

private:
    HttpHeaders fields_;
    curl_slist* list_ = nullptr;
};

struct Transfer final : AdmissionScheduler::Ticket {
    /// The request's kind and origin are read here (any thread).
    Transfer(HttpTransport::Request request, HttpTransport::Completion completion, std::uint64_t generation,
             Steady::time_point deadline);
    ~Transfer() override;

    HttpTransport::Request request;
    HttpTransport::Completion completion;
    std::uint64_t generation = 0;
    // The transport's driver (the socket and pre-request callbacks reach it through the transfer).
    void* owner = nullptr;
    CURL* easy = nullptr;
    // Kept with `easy` in the transport's pool of handles.
    HeaderList headerList;
    HttpTransport::Response response;
    bool oversize = false;
    bool reserved = false;
    // The request went out (at least once) and no byte of a reply came since.
    bool sent = false;
    bool replied = false;
    // libcurl was about to send a request that may have reached the server again.
    bool resendRefused = false;
    bool retried = false;
    // The last byte received, or the start (bulk transfers give their place
    // back when nothing arrives for a while).
    Steady::time_point lastByte;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    bool cancelled() const { return request.cancelled && request.cancelled->load(std::memory_order_relaxed); }

    /// A byte of a reply arrived.
    void received() {
        replied = true;
        if (request.limitConnections) lastByte = Steady::now();
    }

    /// Sets the easy handle's options from the request, with `leftMs` of its
    /// time-out left. A pooled handle is not reset between transfers: every
    /// option that differs between transfers, or that the transport sets on
    /// one of them (CURLOPT_FRESH_CONNECT for a request sent again), is set
    /// here for each transfer, to its "off" value when the request does not
    /// ask for it, so nothing of one transfer reaches the next. The rest are
    /// the same for every transfer and set once per handle (setHandleDefaults,
    /// and the driver's socket and pre-request callbacks, whose per-transfer
    /// data the driver sets for each transfer).
    void setUp(long leftMs);

    /// Reads the finished transfer's status, URLs and length into `response`;
    /// the error its result (or what the transfer saw) amounts to, if any.
    std::optional<Error> readOutcome(CURLcode result);
};

/// The options that are the same for every transfer, set once on a new easy
/// handle: http and https only (redirect targets too), TLS peer and host
/// verification, no signals, lookups left to run on when a transfer ends
/// (CURLOPT_QUICK_EXIT), and the body, header and progress callbacks (their
/// data, the transfer, is set by Transfer::setUp).
void setHandleDefaults(CURL* easy);

/// The transfer's ticket, as the scheduler hands it back.
inline std::unique_ptr<Transfer> asTransfer(AdmissionScheduler::TicketPtr ticket) {
    return std::unique_ptr<Transfer>(static_cast<Transfer*>(ticket.release()));
}

/// Posts the completion to the main queue, unless the transport was reset
/// since `started` or the caller cancelled it by then.
void deliver(const std::shared_ptr<Generation>& generation, std::uint64_t started,
             std::shared_ptr<const std::atomic<bool>> cancelled, HttpTransport::Completion completion,
             HttpTransport::Response response);

}  // namespace velotra::platform::http
