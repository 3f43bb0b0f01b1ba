#pragma once

#include <VelotraPlatformExport.h>

#include <functional>

namespace velotra::platform {

/// Shared instances register a reset of their state here when they are created,
/// so that the test-support library can put the whole process back to a fresh
/// state between tests. Not part of the installed headers.
VELOTRAPLATFORM_EXPORT void registerTestReset(std::function<void()> reset);

/// Runs every registered reset, newest first.
VELOTRAPLATFORM_EXPORT void runTestResets();

}  // namespace velotra::platform
