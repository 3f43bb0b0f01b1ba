/*
 * Finds an MP4's duration over HTTP by walking its top-level boxes one piece at a time.
 * DurationRead sends one ranged GET at a time and turns each answer into a Piece. It then hands
 * the bytes to Mp4BoxWalk::read, which gives the movie header's duration, an error, or the file
 * offset to request next. The loop ends at a duration, an error or the request limit, and
 * HTTPMediaEngine::load reports the outcome for an item through ready or fail.
 */
#include <velotra/platform/Media/HTTPMediaEngine.h>

#include <velotra/platform/Media/MediaPlayer.h>
#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace velotra::platform {
namespace {

// Reads a big-endian unsigned integer of `width` bytes, so 00 00 02 58 reads as 600. Callers make
// sure the bytes are there.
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
    // Byte 0 is the version. Version 1 widens the creation, modification and duration fields to 8
    // bytes, which moves the time scale from offset 12 to 20 and needs 32 bytes instead of 20.
    const bool wide = body[0] == 1;
    const std::size_t need = wide ? 32 : 20;
    if (body.size() < need) return walkError("the movie header is cut short");
    const std::uint64_t timescale = be(body, wide ? 20 : 12, 4);
    const std::uint64_t duration = be(body, wide ? 24 : 16, wide ? 8 : 4);
    const std::uint64_t unknown = wide ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFu;
    if (timescale == 0) return walkError("the movie header has a time scale of 0");
    // A duration with all bits set, in the field's width, means the duration is not known.
    if (duration == unknown) return walkError("the movie header gives no duration");
    Mp4BoxWalk walk;
    // A time scale of 600 and a duration of 6000 give 10 seconds.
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
    // Needs p <= bytes.size() so the subtraction cannot wrap; callers pass only box boundaries
    // inside the bytes.
    if (bytes.size() - p < 8) return std::nullopt;
    BoxHeader box;
    box.size = be(bytes, p, 4);
    box.type = bytes.substr(p + 4, 4);
    // A 32-bit size of 1 means a 64-bit size follows the type, which makes the header 16 bytes.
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
        // The bytes ran out exactly on a box boundary. At the file's end there was no movie box;
        // otherwise the next read starts right here.
        if (p == n) return atFileEnd ? walkError("the file has no movie box") : walkNext(offset + p);
        auto box = boxAt(bytes, p);
        if (!box) {
            if (atFileEnd) return walkError("the file ends inside a box header");
            // A header cut at p > 0 is read again from its start. At p == 0 the whole piece is
            // shorter than one header, so reading the same offset again would never get further.
            return p > 0 ? walkNext(offset + p) : walkError("a box header is cut short");
        }
        const bool toEnd = box->size == 0;
        if (!toEnd && box->size < box->headerSize) return walkError("a box is smaller than its header");
        const std::uint64_t available = n - p;
        const std::uint64_t size = toEnd ? available : box->size;
        if (box->type == "moov") {
            // Children are looked for only inside both the movie box and the piece.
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
            // The movie box is fully in hand and has no movie header, so no later read can find
            // one. For a box that runs to the end, this holds only if the file really ends here.
            if (size <= available && !(toEnd && !atFileEnd)) return walkError("the movie box has no movie header");
            // Otherwise the next read restarts at the movie box, so the movie box starts the
            // piece. If it already did (p == 0), a chunk of this size cannot reach the movie
            // header.
            return p > 0 ? walkNext(offset + p) : walkError("the movie header is not in the first bytes of the movie box");
        }
        if (toEnd) return walkError("a box runs to the end of the file before the movie box");
        if (size > available) {
            if (atFileEnd) return walkError("the file ends inside a box");
            if (size > std::numeric_limits<std::uint64_t>::max() - offset - p) return walkError("a box is too large");
            // A box longer than the piece is skipped unread. For example, a 32-byte box at offset
            // 0 and then a 10,000,000-byte box give a next offset of 10,000,032; the check above
            // keeps that sum from overflowing.
            return walkNext(offset + p + size);
        }
        p += static_cast<std::size_t>(size);
    }
}

namespace {

// One ranged read: the bytes from `base`, and whether the file ends there.
struct Piece {
    std::string bytes;
    std::uint64_t base = 0;  // file offset of bytes[0]
    bool atFileEnd = false;
    std::optional<Error> error;
};

// What a ranged GET of at most `length` bytes from `offset` answered.
Piece pieceOf(HttpTransport::Response response, std::uint64_t offset, std::size_t length) {
    using namespace media_error;
    Piece piece;
    const auto status = response.statusCode;
    if (response.error) {
        piece.error = Error(kDomain, kTransferFailed, response.error->message);
    } else if (status == 416) {
        piece.base = offset;
        piece.atFileEnd = true;  // nothing at that offset
    } else if (status == 206 || status == 200) {
        piece.base = status == 206 ? offset : 0;  // a 200 is the whole file from its start
        piece.bytes = std::move(response.body);
        // Getting fewer bytes than asked, without the transport cutting the body, means the file
        // ended inside the range.
        piece.atFileEnd = !response.truncated && piece.bytes.size() < length;
    } else {
        piece.error = Error(kDomain, kBadStatus, "status " + std::to_string(status));
    }
    return piece;
}

// Reads a file's pieces one after the other until the walk ends.
struct DurationRead : std::enable_shared_from_this<DurationRead> {
    std::string url;
    HTTPMediaEngine::Options options;
    HTTPMediaEngine::DurationCompletion completion;
    std::uint64_t offset = 0;
    int requests = 0;

    void next() {
        HttpTransport::Request request;
        request.url = url;
        // Asking for at least one byte keeps the inclusive range end from falling before the
        // offset. For 65536 bytes from offset 0 the header is "bytes=0-65535".
        const std::size_t length = std::max<std::size_t>(1, options.chunkBytes);
        request.headers.emplace_back("Range", "bytes=" + std::to_string(offset) + "-" +
                                                  std::to_string(offset + length - 1));
        request.maxBodyBytes = length;
        request.truncateOversize = true;  // enough: the rest is not needed
        request.maxRedirects = 5;
        request.timeoutSeconds = std::chrono::duration<double>(options.timeout).count();
        request.limitConnections = true;
        ++requests;
        // The callback holds a shared pointer to this read, which keeps it alive between requests.
        HttpTransport::shared().send(std::move(request), [self = shared_from_this(), length](
                                                             HttpTransport::Response response) {
            self->read(pieceOf(std::move(response), self->offset, length));
        });
    }

    void read(Piece piece) {
        using namespace media_error;
        if (piece.error) return done(std::nullopt, piece.error);
        // A server that ignores ranges answers 200 with the file from byte 0. Such a piece is
        // usable only if its bytes reach past `offset`, and the walk then starts `offset` bytes
        // into them.
        if (piece.base != offset && piece.base + piece.bytes.size() <= offset)
            return done(std::nullopt, Error(kDomain, kUnreadable,
                                            "the server answers no ranged request and the movie header is not "
                                            "near the start of the file"));
        const std::string_view bytes =
            std::string_view(piece.bytes).substr(static_cast<std::size_t>(offset - piece.base));
        const Mp4BoxWalk walk = Mp4BoxWalk::read(bytes, offset, piece.atFileEnd);
        if (walk.duration) return done(walk.duration, std::nullopt);
        if (walk.error) return done(std::nullopt, Error(kDomain, kUnreadable, "not a readable MP4 file: " + *walk.error));
        // The count includes the request just answered. With the default of 4, a fourth piece that
        // still asks for more ends the read.
        if (requests >= options.maxRequests)
            return done(std::nullopt, Error(kDomain, kUnreadable,
                                            "not a readable MP4 file: no movie header within " +
                                                std::to_string(options.maxRequests) + " reads"));
        offset = *walk.nextOffset;
        next();
    }

    void done(std::optional<double> duration, std::optional<Error> error) {
        if (completion) completion(duration, std::move(error));
    }
};

bool isWeb(const URL& url) {
    std::string scheme = url.scheme();
    // URL keeps the scheme's case, so it is lowered before the comparison and "HTTPS" counts as
    // https.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

}  // namespace

void HTTPMediaEngine::readDuration(const std::string& url, const Options& options, DurationCompletion completion) {
    auto read = std::make_shared<DurationRead>();
    read->url = url;
    read->options = options;
    read->completion = std::move(completion);
    if (read->options.maxRequests < 1) {
        // Nothing may be read: answered on a later turn, as every outcome is.
        RunLoop::main().post([read] {
            read->done(std::nullopt, Error(media_error::kDomain, media_error::kUnreadable,
                                           "not a readable MP4 file: no read allowed"));
        });
        return;
    }
    read->next();
}

void HTTPMediaEngine::load(const std::shared_ptr<MediaItem>& item) {
    if (!item) return;
    // The item is held weakly while reads are in flight, so an item released meanwhile is not kept
    // alive and gets no report.
    std::weak_ptr<MediaItem> weak = item;
    if (!isWeb(item->url())) {
        RunLoop::main().post([weak] {
            if (auto i = weak.lock())
                fail(i, Error(media_error::kDomain, media_error::kUnsupportedURL, "only http and https media play"));
        });
        return;
    }
    readDuration(item->url().absoluteString(), options_, [weak](std::optional<double> duration, std::optional<Error> error) {
        auto i = weak.lock();
        if (!i) return;
        if (duration) ready(i, *duration);
        else fail(i, error.value_or(Error(media_error::kDomain, media_error::kUnreadable, "no duration")));
    });
}

}  // namespace velotra::platform
