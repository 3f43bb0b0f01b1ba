/*
 * Derives a kit error code from a raw platform error and an HTTP status, wraps an error in a
 * platform stream error and unwraps it, and formats it for logs.
 */
#include <velotra/core/Network/VLTError.h>

#include <utility>

namespace velotra {

VLTError::VLTError(std::optional<platform::Error> rawError, std::int64_t httpStatusCode)
    : rawError_(std::move(rawError)), httpStatusCode_(httpStatusCode) {
    // The time-out test comes first, so a timed-out call with status 503 still gets Timeout;
    // otherwise 503 gives ServerError, 404 InvalidRequest, and 302 or 0 Unknown.
    if (rawError_ && rawError_->code == platform::url_error::kTimedOut) {
        code_ = VLTErrorCodeTimeout;
    } else if (httpStatusCode_ >= 500) {
        code_ = VLTErrorCodeServerError;
    } else if (httpStatusCode_ >= 400) {
        code_ = VLTErrorCodeInvalidRequest;
    } else {
        code_ = VLTErrorCodeUnknown;
    }
}

VLTError VLTError::errorWithRawError(std::optional<platform::Error> rawError,
                                     std::int64_t httpStatusCode) {
    return VLTError(std::move(rawError), httpStatusCode);
}

platform::Error VLTError::streamError() const {
    platform::Error error(kStreamErrorDomain, 0);
    error.userInfo[kStreamErrorKey] = *this;
    return error;
}

platform::Error VLTError::streamErrorForEmptyRespose() {
    return VLTError(VLTErrorCodeEmptyResponse).streamError();
}

std::optional<VLTError> VLTError::fromStreamError(const platform::Error& error) {
    return error.info<VLTError>(kStreamErrorKey);
}

std::string VLTError::description() const {
    std::string out = "VLTError code " + std::to_string(code_);
    // A zero status is left out, e.g. "VLTError code 4" for an empty-response error.
    if (httpStatusCode_ != 0) out += " (status " + std::to_string(httpStatusCode_) + ")";
    if (rawError_) out += ": " + rawError_->description();
    return out;
}

}  // namespace velotra
