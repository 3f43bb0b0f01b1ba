// The native library's composition root: the views a host makes without a
// provider get one on the kit's own core provider here. Nothing else in the
// library reads the kit's internal instance.
#include <velotra/native/DependencyInjection/VLTNativeProvider.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>

namespace velotra {

std::shared_ptr<VLTNativeProvider> kitNativeProvider() {
    return std::make_shared<VLTNativeProvider>(VelotraInternal::sharedInstance()->provider());
}

}  // namespace velotra
