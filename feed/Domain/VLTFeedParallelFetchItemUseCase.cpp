/*
 * Runs the tab fetch: when subscribed, it starts the mixed fetch of every type but shopping and
 * the shopping fetch together, then joins their outcomes into one signal. A shared Join records
 * each side's error and whether it stored a page, under a mutex. The second call to settle decides
 * the result. The order in which the sides finish only matters for which error is kept when both
 * fail.
 */
#include <velotra/feed/Domain/VLTFeedParallelFetchItemUseCase.h>

#include <velotra/core/Network/VLTError.h>

#include <mutex>
#include <optional>

namespace velotra {

namespace {

// The empty-page error (code 4): that side has nothing (more), which is no failure.
bool isEmptyPage(const platform::Error& error) {
    // An error that carries no VLTError code is not an empty page, so it counts as a request
    // failure.
    auto code = VLTError::fromStreamError(error);
    return code && code->code() == VLTErrorCodeEmptyResponse;
}

}  // namespace

platform::Signal<int> VLTFeedParallelFetchItemUseCase::execute() {
    using platform::Signal;
    auto repository = repository_;
    // Deferring keeps the signal cold: both requests start only when it is subscribed, and each
    // subscription gets its own Join and its own output signal.
    return Signal<int>::defer([repository] {
        struct Join {
            std::mutex mutex;
            int settled = 0;
            bool stored = false;
            std::optional<platform::Error> errors[2];
        };
        auto join = std::make_shared<Join>();
        Signal<int> out;
        auto settle = [join, out](int side, std::optional<platform::Error> error, bool stored) {
            std::optional<platform::Error> failure;
            std::optional<platform::Error> requestFailure;
            bool anyStored;
            {
                std::lock_guard lock(join->mutex);
                join->errors[side] = std::move(error);
                join->stored = join->stored || stored;
                // The first call only records its side. For example, the mixed side fails with
                // code 4 and the shopping side stores a page: the second call finds no request
                // failure and anyStored true, so it sends 1.
                if (++join->settled < 2) return;
                anyStored = join->stored;
                // When neither side stored a page and both failed, the mixed side's error (side 0)
                // is the one reported.
                failure = join->errors[0] ? join->errors[0] : join->errors[1];
                for (const auto& e : join->errors)
                    if (e && !requestFailure && !isEmptyPage(*e)) requestFailure = e;
            }
            // A side whose request failed is a failure, even when the other
            // side stored its page: that page stays in the list.
            if (requestFailure)
                out.fail(*requestFailure);
            else if (anyStored)
                out.sendValue(1);
            else if (failure)
                out.fail(*failure);
            else
                out.complete();
        };
        // Index 0 is the mixed page without shopping ads and index 1 the first shopping page. The
        // index is what settle uses to record each side's outcome.
        const Signal<int> sides[2] = {repository->fetchItems({kVLTFeedRevenueTypeNonCps}),
                                      repository->fetchCpsAdItems(std::nullopt)};
        for (int side = 0; side < 2; ++side)
            sides[side].subscribeOutcome([settle, side](const int&) { settle(side, std::nullopt, true); },
                                         [settle, side](const platform::Error& e) { settle(side, e, false); },
                                         [settle, side] { settle(side, std::nullopt, false); });
        return out;
    });
}

}  // namespace velotra
