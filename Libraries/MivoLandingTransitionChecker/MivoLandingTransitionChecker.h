#pragma once

#include <VelotraNativeExport.h>

#include "platform/Foundation/Signal.h"
#include "platform/UI/View.h"

#include <memory>

namespace velotra {

/// Turns a landing observer's states into the result that decides a legacy
/// landing reward: 0 when the user stayed away for more than a second or
/// never left within five seconds, 3 when the user came back within a second.
class VELOTRANATIVE_EXPORT MivoLandingTransitionChecker {
public:
    static constexpr const char* kErrorDomain = "MivoLandingTransitionChecker";
    /// The failure when observing ended without an answer (the view went away).
    static constexpr int kNoAnswerCode = -1;
    /// The longest absence that still counts as coming straight back.
    static constexpr double kShortestStay = 1.0;

    /// `checkWithImpressionTrackableView:` - one result number, then completion.
    platform::Signal<int> check(const std::shared_ptr<platform::View>& view) const;
};

}  // namespace velotra
