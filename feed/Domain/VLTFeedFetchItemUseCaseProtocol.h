#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/Foundation/OneShotSignal.h>

namespace velotra {

/// The feed's first fetch, in its single-list or its tab form.
class VELOTRAFEED_EXPORT VLTFeedFetchItemUseCaseProtocol {
public:
    virtual ~VLTFeedFetchItemUseCaseProtocol() = default;

    /// `execute`: a cold signal that sends 1 when a page was stored.
    virtual platform::Signal<int> execute() = 0;
};

}  // namespace velotra
