/*
 * Reports an event by GETting all of its tracking URLs in parallel, joining them with a dispatch
 * group and counting successes in a shared counter. When the group drains, the count is compared
 * with the URL count to choose between onSuccess and a single onFailure. A null event fails on a
 * later main-queue turn without any requests.
 */
#include <velotra/core/Lib/Event/MivoRequestEventTrackingUseCase.h>

#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/DispatchGroup.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra {

MivoRequestEventTrackingUseCase::MivoRequestEventTrackingUseCase()
    : MivoRequestEventTrackingUseCase(VLTRequest::requestWithoutBaseUrl()) {}

MivoRequestEventTrackingUseCase::MivoRequestEventTrackingUseCase(std::shared_ptr<VLTRequest> request)
    : request_(request ? std::move(request) : VLTRequest::requestWithoutBaseUrl()) {}

void MivoRequestEventTrackingUseCase::execute(const std::shared_ptr<MivoEvent>& event, SuccessCallback onSuccess,
                                              FailureCallback onFailure) const {
    if (!event) {
        platform::RunLoop::main().post([onFailure = std::move(onFailure)] {
            if (onFailure) onFailure(platform::Error("", 0, "no event"));
        });
        return;
    }
    // Every reply and the notification run on the main queue, so the counter
    // needs no lock: each success is counted before the notification runs.
    auto group = platform::DispatchGroup::create();
    auto successes = std::make_shared<std::size_t>(0);
    // Copied once, so the total in the notification matches the number of requests entered.
    const std::vector<std::string> urls = event->trackingUrls();
    for (const auto& url : urls) {
        group->enter();
        VLTLog("event request " + url);
        request_->get(
            url, Json::object(), VLTRequest::kDefaultTimeout,
            [group, successes, url](const Json&) {
                ++*successes;
                VLTLog("event success " + url);
                group->leave();
            },
            [group, url](const VLTError&) {
                VLTLog("event failure " + url);
                group->leave();
            });
    }
    // With no URLs nothing enters the group, and the notification sees 0 == 0 and succeeds. With 3
    // URLs where one answers 500, it sees 2 != 3 and fails once.
    group->notify([successes, total = urls.size(), onSuccess = std::move(onSuccess),
                   onFailure = std::move(onFailure)] {
        VLTLog("notify");
        if (*successes == total) {
            if (onSuccess) onSuccess();
        } else if (onFailure) {
            // The individual request errors are not passed on; the caller only learns that at
            // least one call failed.
            onFailure(platform::Error("", 0));
        }
    });
}

}  // namespace velotra
