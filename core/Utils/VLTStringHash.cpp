/*
 * Thin wrappers passing text unchanged to the platform's MD5 and SHA-1 hex digests.
 */
#include <velotra/core/Utils/VLTStringHash.h>

#include <velotra/platform/Foundation/Crypto.h>

namespace velotra {

std::string mvMD5(std::string_view text) {
    return platform::Crypto::md5Hex(text);
}

std::string mvSHA1(std::string_view text) {
    return platform::Crypto::sha1Hex(text);
}

}  // namespace velotra
