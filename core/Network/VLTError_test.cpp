/*
 * Tests the code derivation table of VLTError and the round trip of an error through a platform
 * stream error.
 */
#include <velotra/core/Network/VLTError.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using platform::Error;
namespace url_error = platform::url_error;

TEST(VLTError, DerivesCodeFromRawErrorAndStatus) {
    struct Case {
        std::optional<Error> raw;
        std::int64_t status;
        std::int32_t code;
    };
    const Error timeout(url_error::kDomain, url_error::kTimedOut);
    const Error other(url_error::kDomain, url_error::kCannotConnectToHost);
    // Rows sit on both sides of each boundary (399/400, 499/500), with a time-out beating any
    // status and a missing raw error still classified by status.
    const Case cases[] = {
        {timeout, 503, VLTErrorCodeTimeout},  // a time-out wins over the status
        {timeout, 0, VLTErrorCodeTimeout},
        {other, 499, VLTErrorCodeInvalidRequest},
        {other, 400, VLTErrorCodeInvalidRequest},
        {other, 500, VLTErrorCodeServerError},
        {std::nullopt, 503, VLTErrorCodeServerError},
        {other, 399, VLTErrorCodeUnknown},
        {other, 0, VLTErrorCodeUnknown},
        {std::nullopt, 0, VLTErrorCodeUnknown},
    };
    for (const auto& c : cases) {
        auto error = VLTError::errorWithRawError(c.raw, c.status);
        EXPECT_EQ(error.code(), c.code) << "status " << c.status;
        EXPECT_EQ(error.httpStatusCode(), c.status);
        // The factory must keep whether a raw error was given, not only the derived code.
        EXPECT_EQ(error.rawError().has_value(), c.raw.has_value());
    }
    EXPECT_EQ(VLTError().code(), VLTErrorCodeUnknown);
    EXPECT_EQ(VLTError(VLTErrorCodeEmptyResponse).code(), VLTErrorCodeEmptyResponse);
}

TEST(VLTError, StreamErrorCarriesTheErrorBackOut) {
    VLTError original(Error(url_error::kDomain, url_error::kTimedOut), 504);
    Error wrapped = original.streamError();
    EXPECT_EQ(wrapped.domain, VLTError::kStreamErrorDomain);
    EXPECT_EQ(wrapped.code, 0);
    // Exactly one user-info entry: the stream error carries only the wrapped VLTError.
    ASSERT_EQ(wrapped.userInfo.size(), 1u);
    auto back = VLTError::fromStreamError(wrapped);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code(), VLTErrorCodeTimeout);
    EXPECT_EQ(back->httpStatusCode(), 504);

    // The empty-response helper builds a code-4 error and wraps it the same way, with code 0 on
    // the outer error.
    Error empty = VLTError::streamErrorForEmptyRespose();
    EXPECT_EQ(empty.code, 0);
    ASSERT_TRUE(VLTError::fromStreamError(empty));
    EXPECT_EQ(VLTError::fromStreamError(empty)->code(), VLTErrorCodeEmptyResponse);

    // A foreign error with no "VLTError" entry must unwrap to nullopt.
    EXPECT_FALSE(VLTError::fromStreamError(Error("other", 1)));
}

}  // namespace
}  // namespace velotra
