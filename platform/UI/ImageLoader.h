#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/UI/Image.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra::testing {
class ImageLoaderTestAccess;
}

namespace velotra::platform {

class ImageView;

/// Errors of the image loader.
namespace image_loader_error {
inline constexpr const char* kDomain = "VelotraImageLoaderErrorDomain";
inline constexpr std::int64_t kUnsupportedURL = 1;   // not http or https
inline constexpr std::int64_t kTransferFailed = 2;   // network, time-out, redirect out of http(s)
inline constexpr std::int64_t kBadStatus = 3;        // a final status outside 2xx
inline constexpr std::int64_t kTooLarge = 4;         // over the size bound
inline constexpr std::int64_t kNotAnImage = 5;       // no PNG, JPEG or GIF header
}  // namespace image_loader_error

/// Loads images by URL into image views, with an in-memory cache, and
/// prefetches lists. Main thread for its callers; every outcome arrives on the
/// main queue, never inside the call. A failed load leaves the image view as
/// it was; a view asked to load another URL meanwhile keeps the later one.
/// Reached through ImageLoader::shared(); tests install a recording fake
/// (testing::ImageLoaderTestAccess).
class VELOTRAPLATFORM_EXPORT ImageLoader {
public:
    using Completion = std::function<void(const std::shared_ptr<Image>& image, const std::optional<Error>& error)>;

    virtual ~ImageLoader() = default;

    /// Loads `url` into `view` (held weakly); the completion, when given, gets the outcome.
    virtual void load(const URL& url, const std::shared_ptr<ImageView>& view, Completion completion = {}) = 0;
    /// Loads every URL into the cache.
    virtual void prefetch(const std::vector<URL>& urls) = 0;
    /// The view's pending load no longer sets its image. Nothing by default.
    virtual void cancelLoad(const std::shared_ptr<ImageView>& /*view*/) {}

    /// The loader every view uses: a CurlImageLoader made on first use.
    static std::shared_ptr<ImageLoader> shared();

private:
    friend class testing::ImageLoaderTestAccess;
    /// Null puts the default (CurlImageLoader) back. Not exported.
    VELOTRAPLATFORM_NO_EXPORT static void setShared(std::shared_ptr<ImageLoader> loader);
};

/// The Linux default: downloads over the platform's HTTP transport, never on
/// the background queue (http and https only, redirects too, at most 5; TLS
/// verification on; a body bound and a whole-transfer time-out), reads the image's size from its header and
/// decodes nothing. Successful images are cached by URL text; a cached URL is
/// answered without a request. Concurrent loads of one URL share one transfer.
/// Image transfers share the transport's bulk connection limits (a few per
/// host, a bounded number in all; the rest wait in order). cancelLoad() drops
/// the view's wait; a transfer nobody waits for any more (no other view, no
/// completion, no prefetch) is cancelled: never sent while it waits for a
/// place, stopped when in flight.
class VELOTRAPLATFORM_EXPORT CurlImageLoader : public ImageLoader,
                                               public std::enable_shared_from_this<CurlImageLoader> {
public:
    struct Options {
        std::size_t maxBytes = 10 * 1024 * 1024;
        std::chrono::milliseconds timeout{30000};
        std::size_t cacheLimit = 256;  // images kept; the oldest goes first
    };

    CurlImageLoader();
    explicit CurlImageLoader(Options options);

    void load(const URL& url, const std::shared_ptr<ImageView>& view, Completion completion = {}) override;
    void prefetch(const std::vector<URL>& urls) override;
    void cancelLoad(const std::shared_ptr<ImageView>& view) override;

    /// The cached image of `url`, else null.
    std::shared_ptr<Image> cachedImage(const URL& url) const;
    void clearCache();

private:
    struct Waiter {
        std::weak_ptr<ImageView> view;
        const ImageView* identity;
        Completion completion;
    };
    void start(const std::string& key, const URL& url);
    void finish(const std::string& key, const std::shared_ptr<Image>& image, const std::optional<Error>& error);

    Options options_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Image>> cache_;
    std::vector<std::string> cacheOrder_;
    std::map<std::string, std::vector<Waiter>> pending_;
    // The cancel flag of each pending URL's transfer.
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> cancels_;
    // The URL each view was asked for last (main thread): a late answer for an older one is dropped.
    std::map<const ImageView*, std::string> latest_;
};

}  // namespace velotra::platform
