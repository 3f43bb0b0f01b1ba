#pragma once

#include <velotra/core/Lib/Event/MivoCheckStatusUseCase.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/UI/View.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// Waits until the user comes back from an action ad's landing, then asks
/// the server whether the conversion happened (a GET of the ad's
/// conversion-check URL through the check-status use case).
class MivoConversionTracker {
public:
    /// Domain, code and message of the failure for a missing URL.
    static constexpr const char* kErrorDomain = "MivoCheckStatusUseCase";
    static constexpr int kInvalidUrlCode = -1;
    static constexpr const char* kInvalidUrlMessage = "INVALID URL";
    /// Code (in kErrorDomain) of the failure when the user never came back
    /// (the view went away, or the stay check gave up).
    static constexpr int kNoReturnCode = -2;

    MivoConversionTracker() = delete;
    /// `initWithCheckStatusUseCase:` (null: a use case on a new request).
    explicit MivoConversionTracker(std::shared_ptr<MivoCheckStatusUseCase> useCase);

    const std::shared_ptr<MivoCheckStatusUseCase>& useCase() const { return useCase_; }

    /// `checkConversionWithUrl:trackableView:` - completes when the server
    /// confirms the conversion after the user's return, fails otherwise: with
    /// the use case's failure, with kInvalidUrlCode / "INVALID URL" (user info
    /// "message") after the return when there is no URL, or with
    /// kNoReturnCode when observing gave up. When the user never leaves
    /// within the observer's five seconds it never settles. One check per
    /// call, whatever the later returns.
    platform::Completable checkConversion(const std::optional<std::string>& url,
                                          const std::shared_ptr<platform::View>& view) const;

private:
    std::shared_ptr<MivoCheckStatusUseCase> useCase_;
};

}  // namespace velotra
