// Any bytes, read as a keyed archive, give a dictionary or a clean refusal
// without a crash, a leak or undefined behaviour; a dictionary read back
// encodes again to an archive that decodes to the same dictionary.
#include <velotra/platform/Foundation/Archive.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto dictionary = velotra::platform::Archive::decode(std::span<const std::uint8_t>(data, size));
    if (!dictionary) return 0;
    auto again = velotra::platform::Archive::encode(*dictionary);
    if (!again) std::abort();
    auto back = velotra::platform::Archive::decode(*again);
    // NaN is never equal to itself, so compare the encoded forms.
    if (!back || velotra::platform::Archive::encode(*back) != again) std::abort();
    return 0;
}
