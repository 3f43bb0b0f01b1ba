/*
 * Loads http and https images by URL into image views through the shared HTTP transport and caches
 * each success by its URL text. load answers from the cache at once, or queues a Waiter under the
 * URL's key and starts a transfer for the first waiter only. The reply goes through outcomeOf into
 * finish, which fills the cache and serves every waiter. latest_ remembers each view's most recent
 * URL so only that URL sets its image. cancelLoad drops a view's waiter and cancels a transfer
 * that no waiter is left for.
 */
#include <velotra/platform/UI/ImageLoader.h>

#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/ImageView.h>

#include <algorithm>
#include <cctype>

namespace velotra::platform {
namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<ImageLoader> loader;
};

Slot& slot() {
    // Never destroyed, so shared() still works while other statics are being torn down.
    static Slot* s = new Slot;  // lives for the process
    return *s;
}

bool isWeb(const URL& url) {
    std::string scheme = url.scheme();
    // Lowercased, so an upper-case scheme such as "HTTPS" is accepted.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

struct ImageLoadOutcome {
    std::shared_ptr<Image> image;
    std::optional<Error> error;
};

// Turns a transport reply into an image or one error: a transport error (the data-length one
// reported as kTooLarge), a status outside 200 to 299 such as 404 ("status 404"), or a body with
// no PNG, JPEG or GIF header.
ImageLoadOutcome outcomeOf(HttpTransport::Response response) {
    using namespace image_loader_error;
    if (response.error) {
        if (response.error->code == url_error::kDataLengthExceedsMaximum)
            return {nullptr, Error(kDomain, kTooLarge, "the image is larger than the bound")};
        return {nullptr, Error(kDomain, kTransferFailed, response.error->message)};
    }
    if (response.statusCode < 200 || response.statusCode > 299)
        return {nullptr, Error(kDomain, kBadStatus, "status " + std::to_string(response.statusCode))};
    auto image = Image::fromData(std::vector<std::uint8_t>(response.body.begin(), response.body.end()));
    if (!image) return {nullptr, Error(kDomain, kNotAnImage, "the reply is not a PNG, JPEG or GIF image")};
    return {image, std::nullopt};
}

}  // namespace

// Created lazily under the slot's lock, so callers racing on first use all get the same loader.
std::shared_ptr<ImageLoader> ImageLoader::shared() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    if (!s.loader) s.loader = std::make_shared<CurlImageLoader>();
    return s.loader;
}

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.loader = std::move(loader);
}

CurlImageLoader::CurlImageLoader() : CurlImageLoader(Options{}) {}

CurlImageLoader::CurlImageLoader(Options options) : options_(options) {}

void CurlImageLoader::load(const URL& url, const std::shared_ptr<ImageView>& view, Completion completion) {
    const std::string key = url.absoluteString();
    // latest_ is used without mutex_; it is recorded before the scheme check and the cache lookup.
    if (view) latest_[view.get()] = key;
    if (!isWeb(url)) {
        Error error(image_loader_error::kDomain, image_loader_error::kUnsupportedURL, "only http and https images load");
        if (view) latest_.erase(view.get());
        // Posted to the main run loop rather than called here, so the completion never runs inside
        // load.
        if (completion) RunLoop::main().post([completion, error] { completion(nullptr, error); });
        return;
    }
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(key); it != cache_.end()) {
        auto image = it->second;
        if (view) {
            // Set at once from the cache, as a phone's image cache does.
            latest_.erase(view.get());
            // The view is set synchronously, but the completion is still posted, so even a cache
            // hit calls back after load returns.
            view->setImage(image);
        }
        if (completion) RunLoop::main().post([completion, image] { completion(image, std::nullopt); });
        return;
    }
    auto& waiters = pending_[key];
    // The raw pointer sits beside the weak one so finish can find the view's latest_ entry;
    // prefetch waiters have neither a view nor a completion.
    waiters.push_back(Waiter{view, view.get(), std::move(completion)});
    if (waiters.size() == 1) start(key, url);
}

void CurlImageLoader::prefetch(const std::vector<URL>& urls) {
    for (const auto& url : urls) load(url, nullptr);
}

void CurlImageLoader::cancelLoad(const std::shared_ptr<ImageView>& view) {
    if (!view) return;
    auto latest = latest_.find(view.get());
    if (latest == latest_.end()) return;
    const std::string key = std::move(latest->second);
    latest_.erase(latest);
    std::lock_guard lock(mutex_);
    auto pending = pending_.find(key);
    if (pending == pending_.end()) return;
    auto& waiters = pending->second;
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                 [&](const Waiter& w) { return w.identity == view.get() && !w.completion; }),
                  waiters.end());
    if (!waiters.empty()) return;
    // Nobody waits for it any more: a transfer that waits for a place is never sent.
    if (auto flag = cancels_.find(key); flag != cancels_.end()) {
        flag->second->store(true);
        cancels_.erase(flag);
    }
    pending_.erase(pending);
}

void CurlImageLoader::start(const std::string& key, const URL&) {
    // Weak, so a loader destroyed before the reply skips finish; weak_from_this requires the
    // loader to be owned by a shared_ptr.
    std::weak_ptr<CurlImageLoader> weak = weak_from_this();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancels_[key] = cancelled;
    HttpTransport::Request request;
    request.url = key;
    request.cancelled = cancelled;
    request.limitConnections = true;
    // The default 30000 ms becomes 30.0 seconds.
    request.timeoutSeconds = std::chrono::duration<double>(options_.timeout).count();
    request.maxBodyBytes = options_.maxBytes;
    request.maxRedirects = 5;
    HttpTransport::shared().send(std::move(request), [weak, key](HttpTransport::Response response) {
        auto outcome = outcomeOf(std::move(response));
        if (auto self = weak.lock()) self->finish(key, outcome.image, outcome.error);
    });
}

void CurlImageLoader::finish(const std::string& key, const std::shared_ptr<Image>& image,
                             const std::optional<Error>& error) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        // The waiters are taken out under the lock and called after it is released, since a view
        // or a completion may call load again, which takes mutex_.
        waiters = std::move(pending_[key]);
        pending_.erase(key);
        cancels_.erase(key);
        if (image) {
            cache_[key] = image;
            cacheOrder_.push_back(key);
            // Oldest first: with cacheLimit 256, the 257th image cached evicts the first.
            while (cacheOrder_.size() > options_.cacheLimit) {
                cache_.erase(cacheOrder_.front());
                cacheOrder_.erase(cacheOrder_.begin());
            }
        }
    }
    for (const auto& waiter : waiters) {
        auto view = waiter.view.lock();
        auto it = waiter.identity ? latest_.find(waiter.identity) : latest_.end();
        // Only a view whose latest request is still this key gets the image; a view since asked
        // for another URL keeps that one, and a failure clears the entry without touching the
        // image.
        if (it != latest_.end() && it->second == key) {
            latest_.erase(it);
            if (view && image) view->setImage(image);
        }
        if (waiter.completion) waiter.completion(image, error);
    }
}

std::shared_ptr<Image> CurlImageLoader::cachedImage(const URL& url) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(url.absoluteString());
    return it == cache_.end() ? nullptr : it->second;
}

void CurlImageLoader::clearCache() {
    std::lock_guard lock(mutex_);
    // Transfers in flight are not affected and still cache their result in finish.
    cache_.clear();
    cacheOrder_.clear();
}

}  // namespace velotra::platform
