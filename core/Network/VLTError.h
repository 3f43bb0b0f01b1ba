#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Error.h>

#include <cstdint>
#include <optional>

namespace velotra {

/// `VLTErrorCode`: the kit's failure codes.
enum VLTErrorCode : std::int32_t {
    /// Any failure not covered below: a transport error without a 4xx or 5xx
    /// status, a reply that could not be parsed, an error made plainly.
    VLTErrorCodeUnknown = 0,
    /// The failing response's status is 500 or more.
    VLTErrorCodeServerError = 1,
    /// The status is 400 to 499; also set by callers that refuse a request.
    VLTErrorCodeInvalidRequest = 2,
    /// The transfer timed out (platform::url_error::kTimedOut).
    VLTErrorCodeTimeout = 3,
    /// Set by callers when a reply holds no ads or articles.
    VLTErrorCodeEmptyResponse = 4,
};

/// The failure value of the request layer and of everything built on it that
/// reports to the host. A value type: copy it freely.
class VELOTRA_EXPORT VLTError {
public:
    /// The fixed domain of the platform errors made by streamError().
    static constexpr const char* kStreamErrorDomain = "VelotraErrorDomain";
    /// The user-info key under which a stream error carries its VLTError.
    static constexpr const char* kStreamErrorKey = "VLTError";

    /// Code 0, no raw error, status 0.
    VLTError() = default;

    /// `initWithCode:`: that code, no raw error, status 0.
    explicit VLTError(std::int32_t code) : code_(code) {}

    /// `initWithRawError:httpStatusCode:`: keeps both and derives the code:
    /// a raw time-out (-1001) gives 3 whatever the status; else status >= 500
    /// gives 1, >= 400 gives 2; anything else 0.
    VLTError(std::optional<platform::Error> rawError, std::int64_t httpStatusCode);

    /// `errorWithRawError:httpStatusCode:` - as the constructor of the same selector.
    static VLTError errorWithRawError(std::optional<platform::Error> rawError,
                                      std::int64_t httpStatusCode);

    std::int32_t code() const { return code_; }
    void setCode(std::int32_t code) { code_ = code; }
    const std::optional<platform::Error>& rawError() const { return rawError_; }
    std::int64_t httpStatusCode() const { return httpStatusCode_; }

    // VLTError(Stream)

    /// `streamError`: a platform error of kStreamErrorDomain, code 0, whose
    /// user info holds only this error under "VLTError".
    platform::Error streamError() const;

    /// `streamErrorForEmptyRespose`: streamError() of a new error of code 4.
    static platform::Error streamErrorForEmptyRespose();

    /// The VLTError a stream error carries under "VLTError", nil when it carries none.
    static std::optional<VLTError> fromStreamError(const platform::Error& error);

    /// "VLTError code N (status S): <raw error>" for logs.
    std::string description() const;

private:
    std::int32_t code_ = VLTErrorCodeUnknown;
    std::optional<platform::Error> rawError_;
    std::int64_t httpStatusCode_ = 0;
};

}  // namespace velotra
