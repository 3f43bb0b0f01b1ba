#pragma once

#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/UI/View.h>

#include <memory>

namespace velotra {

/// Turns a landing observer's states into the result that decides a legacy
/// landing reward: 0 when the user stayed away for more than a second or
/// never left within five seconds, 3 when the user came back within a second.
/// A view freed while the user is away counts as still away (the observer
/// holds it weakly), so it answers 0 at the tenth away tick.
class MivoLandingTransitionChecker {
public:
    static constexpr const char* kErrorDomain = "MivoLandingTransitionChecker";
    /// The failure when observing ended without an answer (a safeguard: the
    /// observer answers before its own stay limit).
    static constexpr int kNoAnswerCode = -1;
    /// The longest absence that still counts as coming straight back.
    static constexpr double kShortestStay = 1.0;

    /// `checkWithImpressionTrackableView:` - one result number, then completion.
    platform::Signal<int> check(const std::shared_ptr<platform::View>& view) const;
};

}  // namespace velotra
