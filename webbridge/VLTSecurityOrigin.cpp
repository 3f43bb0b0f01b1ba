/*
 * Compares two security origins for equality. Scheme and host are lowercased byte by byte. A zero
 * port becomes 80 for http or 443 for https before the ports are compared.
 */
#include "webbridge/VLTSecurityOrigin.h"

#include <algorithm>
#include <cctype>

namespace velotra {

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int effectivePort(const std::string& scheme, int port) {
    // Any other scheme keeps 0. Two zero ports under an unknown scheme therefore still match.
    if (port != 0) return port;
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return 0;
}

}  // namespace

bool VLTSecurityOrigin::matches(const VLTSecurityOrigin& other) const {
    const std::string a = lowercase(scheme), b = lowercase(other.scheme);
    return a == b && lowercase(host) == lowercase(other.host) && effectivePort(a, port) == effectivePort(b, other.port);
}

}  // namespace velotra
