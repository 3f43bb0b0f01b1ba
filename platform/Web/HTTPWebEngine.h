#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/RunLoop/Clock.h>
#include <velotra/platform/Web/WebEngine.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace velotra::platform {

/// The Linux default engine: fetches main-frame documents over the platform's
/// HTTP transport (http and https only, TLS verification on, the body cut at a
/// bound) with redirects off, so that each hop goes through the web view's
/// action policy. The request's time-out bounds the whole load, every hop
/// included (read on the platform clock); one that is not a positive finite
/// number takes URLRequest::kDefaultTimeoutInterval. The reply's status and MIME type go
/// to the response policy; the finished document gives the title (its
/// <title> element) and the line count. Nothing is rendered and no script
/// runs: evaluateJavaScript is logged and answers an error. Sub-frames are
/// not fetched. Fetches run on the transport, never on the background queue;
/// every report arrives on the main queue.
class VELOTRAPLATFORM_EXPORT HTTPWebEngine : public WebEngine {
public:
    struct Options {
        /// Body bytes kept; the rest of a longer document is cut off.
        std::size_t maxBodyBytes = 8u << 20;
        /// Redirect hops followed before the load fails.
        int maxRedirects = 20;
    };

    HTTPWebEngine();
    explicit HTTPWebEngine(Options options);
    ~HTTPWebEngine() override;

    void startLoad(const std::shared_ptr<Navigation>& navigation) override;
    void stopLoad(const std::shared_ptr<Navigation>& navigation) override;
    ScriptResult evaluateJavaScript(const std::string& script) override;

    struct Reply;

private:
    struct Fetch {
        std::atomic<bool> cancelled{false};
    };
    void fetch(const std::shared_ptr<Navigation>& navigation, const URLRequest& request, int hop,
               Clock::MonoTime deadline);
    void handle(const std::shared_ptr<Navigation>& navigation, const URLRequest& request, int hop,
                Clock::MonoTime deadline, const Reply& reply);

    Options options_;
    std::shared_ptr<Fetch> fetch_;
};

}  // namespace velotra::platform
