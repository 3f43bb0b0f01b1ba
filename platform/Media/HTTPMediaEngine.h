#pragma once

#include <velotra/platform/Media/MediaEngine.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velotra::platform {

/// The Linux default media engine: reads an MP4 item's duration from its
/// movie header over HTTP, with ranged requests of a bounded size (the top
/// level boxes are walked, so a movie box after the media data costs one
/// more request), one after the other through the platform's HTTP transport
/// on the main run loop (never blocking a thread; the reads share the
/// transport's bulk connection limits). http and https only, redirects
/// too; TLS verification on; a time-out per request. Nothing is decoded.
class HTTPMediaEngine : public MediaEngine {
public:
    struct Options {
        std::size_t chunkBytes = 64 * 1024;  // the most one request reads
        int maxRequests = 4;
        std::chrono::milliseconds timeout{15000};
    };

    HTTPMediaEngine() = default;
    explicit HTTPMediaEngine(Options options) : options_(options) {}

    void load(const std::shared_ptr<MediaItem>& item) override;

    /// The duration in seconds of the MP4 at `url`, or the item error that
    /// says why it cannot be read.
    using DurationCompletion = std::function<void(std::optional<double> duration, std::optional<Error> error)>;

    /// Reads the duration of the MP4 at `url`; `completion` runs once on the
    /// main queue, never inside this call. Any thread.
    static void readDuration(const std::string& url, const Options& options, DurationCompletion completion);

private:
    Options options_;
};

/// Walks an MP4's top-level boxes in a piece of the file and reads the movie
/// header's duration. Pure; shared by the engine and its tests.
struct Mp4BoxWalk {
    /// The duration in seconds, when the movie header was in the piece.
    std::optional<double> duration;
    /// Else the file offset to read next (a box boundary).
    std::optional<std::uint64_t> nextOffset;
    /// Else why the file cannot give a duration.
    std::optional<std::string> error;

    /// `bytes` are the file's bytes from `offset`, which is a box boundary;
    /// `atFileEnd` says that nothing follows them.
    static Mp4BoxWalk read(std::string_view bytes, std::uint64_t offset, bool atFileEnd);
};

}  // namespace velotra::platform
