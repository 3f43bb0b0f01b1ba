#include "core/Launcher/VLTLauncher.h"

namespace velotra {

VLTLauncher::~VLTLauncher() = default;

}  // namespace velotra
