#include <velotra/platform/Media/HTTPMediaEngine.h>

#include <velotra/platform/Media/MediaPlayer.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace velotra::platform {
namespace {

std::uint64_t be(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

Mp4BoxWalk walkError(std::string message) {
    Mp4BoxWalk walk;
    walk.error = std::move(message);
    return walk;
}

Mp4BoxWalk walkNext(std::uint64_t offset) {
    Mp4BoxWalk walk;
    walk.nextOffset = offset;
    return walk;
}

// The movie header's body (after its box header): duration / timescale.
Mp4BoxWalk readMovieHeader(std::string_view body) {
    if (body.empty()) return walkError("the movie header is empty");
    const bool wide = body[0] == 1;
    const std::size_t need = wide ? 32 : 20;
    if (body.size() < need) return walkError("the movie header is cut short");
    const std::uint64_t timescale = be(body, wide ? 20 : 12, 4);
    const std::uint64_t duration = be(body, wide ? 24 : 16, wide ? 8 : 4);
    const std::uint64_t unknown = wide ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFu;
    if (timescale == 0) return walkError("the movie header has a time scale of 0");
    if (duration == unknown) return walkError("the movie header gives no duration");
    Mp4BoxWalk walk;
    walk.duration = static_cast<double>(duration) / static_cast<double>(timescale);
    return walk;
}

struct BoxHeader {
    std::uint64_t size = 0;  // 0: up to the end of what is known
    std::size_t headerSize = 8;
    std::string_view type;
};

// The box header at `p`; nullopt when the bytes end inside it.
std::optional<BoxHeader> boxAt(std::string_view bytes, std::size_t p) {
    if (bytes.size() - p < 8) return std::nullopt;
    BoxHeader box;
    box.size = be(bytes, p, 4);
    box.type = bytes.substr(p + 4, 4);
    if (box.size == 1) {
        if (bytes.size() - p < 16) return std::nullopt;
        box.size = be(bytes, p + 8, 8);
        box.headerSize = 16;
    }
    return box;
}

}  // namespace

Mp4BoxWalk Mp4BoxWalk::read(std::string_view bytes, std::uint64_t offset, bool atFileEnd) {
    const std::size_t n = bytes.size();
    std::size_t p = 0;
    while (true) {
        if (p == n) return atFileEnd ? walkError("the file has no movie box") : walkNext(offset + p);
        auto box = boxAt(bytes, p);
        if (!box) {
            if (atFileEnd) return walkError("the file ends inside a box header");
            return p > 0 ? walkNext(offset + p) : walkError("a box header is cut short");
        }
        const bool toEnd = box->size == 0;
        if (!toEnd && box->size < box->headerSize) return walkError("a box is smaller than its header");
        const std::uint64_t available = n - p;
        const std::uint64_t size = toEnd ? available : box->size;
        if (box->type == "moov") {
            const std::size_t end = static_cast<std::size_t>(p + std::min<std::uint64_t>(size, available));
            std::size_t q = p + box->headerSize;
            while (q < end) {
                auto child = boxAt(bytes.substr(0, end), q);
                if (!child) break;
                const std::uint64_t childSize = child->size == 0 ? end - q : child->size;
                if (childSize < child->headerSize) return walkError("a box is smaller than its header");
                if (child->type == "mvhd") {
                    if (childSize > end - q) break;  // cut: read again from the movie box
                    return readMovieHeader(bytes.substr(q + child->headerSize,
                                                        static_cast<std::size_t>(childSize) - child->headerSize));
                }
                if (childSize > end - q) break;
                q += static_cast<std::size_t>(childSize);
            }
            if (size <= available && !(toEnd && !atFileEnd)) return walkError("the movie box has no movie header");
            return p > 0 ? walkNext(offset + p) : walkError("the movie header is not in the first bytes of the movie box");
        }
        if (toEnd) return walkError("a box runs to the end of the file before the movie box");
        if (size > available) {
            if (atFileEnd) return walkError("the file ends inside a box");
            if (size > std::numeric_limits<std::uint64_t>::max() - offset - p) return walkError("a box is too large");
            return walkNext(offset + p + size);
        }
        p += static_cast<std::size_t>(size);
    }
}

namespace {

struct Piece {
    std::string bytes;
    std::uint64_t base = 0;  // file offset of bytes[0]
    bool atFileEnd = false;
    std::optional<Error> error;
};

struct Sink {
    std::string* bytes;
    std::size_t limit;
    bool capped = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    const size_t room = sink->limit - std::min(sink->limit, sink->bytes->size());
    sink->bytes->append(data, std::min(n, room));
    if (n > room) {
        sink->capped = true;
        return 0;  // enough: ends the transfer
    }
    return n;
}

// One ranged GET of at most `length` bytes from `offset`. The only network
// call of the engine, kept apart so that it can move onto a shared transport.
Piece fetchRange(const std::string& url, std::uint64_t offset, std::size_t length,
                 const HTTPMediaEngine::Options& options) {
    using namespace media_error;
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    Piece piece;
    CURL* curl = curl_easy_init();
    if (!curl) {
        piece.error = Error(kDomain, kTransferFailed, "could not start a transfer");
        return piece;
    }
    const std::string range = std::to_string(offset) + "-" + std::to_string(offset + length - 1);
    Sink sink{&piece.bytes, length};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && sink.capped)) {
        piece.error = Error(kDomain, kTransferFailed, curl_easy_strerror(rc));
    } else if (status == 416) {
        piece.base = offset;
        piece.atFileEnd = true;  // nothing at that offset
    } else if (status == 206 || status == 200) {
        piece.base = status == 206 ? offset : 0;  // a 200 is the whole file from its start
        piece.atFileEnd = !sink.capped && piece.bytes.size() < length;
    } else {
        piece.error = Error(kDomain, kBadStatus, "status " + std::to_string(status));
    }
    return piece;
}

bool isWeb(const URL& url) {
    std::string scheme = url.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

}  // namespace

std::pair<std::optional<double>, std::optional<Error>> HTTPMediaEngine::readDuration(const std::string& url,
                                                                                     const Options& options) {
    using namespace media_error;
    std::uint64_t offset = 0;
    for (int request = 0; request < options.maxRequests; ++request) {
        Piece piece = fetchRange(url, offset, options.chunkBytes, options);
        if (piece.error) return {std::nullopt, piece.error};
        if (piece.base != offset && piece.base + piece.bytes.size() <= offset)
            return {std::nullopt, Error(kDomain, kUnreadable,
                                        "the server answers no ranged request and the movie header is not near the "
                                        "start of the file")};
        const std::string_view bytes = std::string_view(piece.bytes).substr(static_cast<std::size_t>(offset - piece.base));
        const Mp4BoxWalk walk = Mp4BoxWalk::read(bytes, offset, piece.atFileEnd);
        if (walk.duration) return {walk.duration, std::nullopt};
        if (walk.error) return {std::nullopt, Error(kDomain, kUnreadable, "not a readable MP4 file: " + *walk.error)};
        offset = *walk.nextOffset;
    }
    return {std::nullopt, Error(kDomain, kUnreadable,
                                "not a readable MP4 file: no movie header within " +
                                    std::to_string(options.maxRequests) + " reads")};
}

void HTTPMediaEngine::load(const std::shared_ptr<MediaItem>& item) {
    if (!item) return;
    std::weak_ptr<MediaItem> weak = item;
    if (!isWeb(item->url())) {
        RunLoop::main().post([weak] {
            if (auto i = weak.lock())
                fail(i, Error(media_error::kDomain, media_error::kUnsupportedURL, "only http and https media play"));
        });
        return;
    }
    const std::string url = item->url().absoluteString();
    const Options options = options_;
    BackgroundQueue::shared().post(
        [weak, url, options] {
            auto outcome = readDuration(url, options);
            RunLoop::main().post([weak, outcome] {
                auto i = weak.lock();
                if (!i) return;
                if (outcome.first) ready(i, *outcome.first);
                else fail(i, *outcome.second);
            });
        },
        QueuePriority::High);
}

}  // namespace velotra::platform
