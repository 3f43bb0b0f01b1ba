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

namespace velotra::platform::http {

using Steady = std::chrono::steady_clock;

/// Completions of transfers started before a reset are dropped.
struct Generation {
    std::atomic<std::uint64_t> value{0};
};

Error urlError(std::int64_t code, std::string message);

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
    curl_slist* headerList = nullptr;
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

    /// Sets the easy handle's options from the request (every libcurl option
    /// of a transfer but the driver's socket and pre-request callbacks), with
    /// `leftMs` of its time-out left.
    void setUp(long leftMs);

    /// Reads the finished transfer's status, URLs and length into `response`;
    /// the error its result (or what the transfer saw) amounts to, if any.
    std::optional<Error> readOutcome(CURLcode result);

private:
    void setHeaders();
};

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
