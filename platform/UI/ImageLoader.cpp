#include "platform/UI/ImageLoader.h"

#include "platform/RunLoop/BackgroundQueue.h"
#include "platform/RunLoop/RunLoop.h"
#include "platform/UI/ImageView.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace velotra::platform {
namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<ImageLoader> loader;
};

Slot& slot() {
    static Slot* s = new Slot;  // lives for the process
    return *s;
}

bool isWeb(const URL& url) {
    std::string scheme = url.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

struct Body {
    std::vector<std::uint8_t> bytes;
    std::size_t limit;
    bool tooLarge = false;
};

size_t write(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    size_t n = size * count;
    if (body->bytes.size() + n > body->limit) {
        body->tooLarge = true;
        return 0;  // aborts the transfer
    }
    body->bytes.insert(body->bytes.end(), data, data + n);
    return n;
}

struct Outcome {
    std::shared_ptr<Image> image;
    std::optional<Error> error;
};

Outcome download(const std::string& url, const CurlImageLoader::Options& options) {
    using namespace image_loader_error;
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    CURL* curl = curl_easy_init();
    if (!curl) return {nullptr, Error(kDomain, kTransferFailed, "could not start a transfer")};
    Body body{{}, options.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return {nullptr, Error(kDomain, kTooLarge, "the image is larger than the bound")};
    if (rc != CURLE_OK) return {nullptr, Error(kDomain, kTransferFailed, curl_easy_strerror(rc))};
    if (status < 200 || status > 299)
        return {nullptr, Error(kDomain, kBadStatus, "status " + std::to_string(status))};
    auto image = Image::fromData(std::move(body.bytes));
    if (!image) return {nullptr, Error(kDomain, kNotAnImage, "the reply is not a PNG, JPEG or GIF image")};
    return {image, std::nullopt};
}

}  // namespace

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
    if (view) latest_[view.get()] = key;
    if (!isWeb(url)) {
        Error error(image_loader_error::kDomain, image_loader_error::kUnsupportedURL, "only http and https images load");
        if (view) latest_.erase(view.get());
        if (completion) RunLoop::main().post([completion, error] { completion(nullptr, error); });
        return;
    }
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(key); it != cache_.end()) {
        auto image = it->second;
        if (view) {
            // Set at once from the cache, as a phone's image cache does.
            latest_.erase(view.get());
            view->setImage(image);
        }
        if (completion) RunLoop::main().post([completion, image] { completion(image, std::nullopt); });
        return;
    }
    auto& waiters = pending_[key];
    waiters.push_back(Waiter{view, view.get(), std::move(completion)});
    if (waiters.size() == 1) start(key, url);
}

void CurlImageLoader::prefetch(const std::vector<URL>& urls) {
    for (const auto& url : urls) load(url, nullptr);
}

void CurlImageLoader::cancelLoad(const std::shared_ptr<ImageView>& view) {
    if (view) latest_.erase(view.get());
}

void CurlImageLoader::start(const std::string& key, const URL&) {
    std::weak_ptr<CurlImageLoader> weak = weak_from_this();
    Options options = options_;
    BackgroundQueue::shared().post([weak, key, options] {
        auto outcome = download(key, options);
        RunLoop::main().post([weak, key, outcome] {
            if (auto self = weak.lock()) self->finish(key, outcome.image, outcome.error);
        });
    });
}

void CurlImageLoader::finish(const std::string& key, const std::shared_ptr<Image>& image,
                             const std::optional<Error>& error) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        waiters = std::move(pending_[key]);
        pending_.erase(key);
        if (image) {
            cache_[key] = image;
            cacheOrder_.push_back(key);
            while (cacheOrder_.size() > options_.cacheLimit) {
                cache_.erase(cacheOrder_.front());
                cacheOrder_.erase(cacheOrder_.begin());
            }
        }
    }
    for (const auto& waiter : waiters) {
        auto view = waiter.view.lock();
        auto it = waiter.identity ? latest_.find(waiter.identity) : latest_.end();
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
    cache_.clear();
    cacheOrder_.clear();
}

}  // namespace velotra::platform
