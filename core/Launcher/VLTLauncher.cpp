/*
 * Defines the launcher interface's virtual destructor out of line, defaulted.
 */
#include <velotra/core/Launcher/VLTLauncher.h>

namespace velotra {

VLTLauncher::~VLTLauncher() = default;

}  // namespace velotra
