/*
 * Builds error values and their log text.
 */
#include <velotra/platform/Foundation/Error.h>

#include <utility>

namespace velotra::platform {

Error::Error(std::string d, std::int64_t c, std::string m)
    : domain(std::move(d)), code(c), message(std::move(m)) {}

std::int64_t Error::httpStatusCode() const {
    // A missing key and a value of a type other than std::int64_t (an int, for instance) both
    // answer 0.
    return info<std::int64_t>(error_key::kHttpStatusCode).value_or(0);
}

std::string Error::description() const {
    std::string out = domain + " (" + std::to_string(code) + ")";
    if (!message.empty()) out += ": " + message;
    return out;
}

}  // namespace velotra::platform
