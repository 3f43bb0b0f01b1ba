#pragma once

#include <VelotraPlatformExport.h>

#include <functional>

namespace velotra::platform {

/// Shared instances register a reset of their state here when they are created,
/// so that the test-support library can put the whole process back to a fresh
/// state between tests. Not part of the installed headers.
VELOTRAPLATFORM_EXPORT void registerTestReset(std::function<void()> reset);

/// Runs every registered reset, newest first, and switches the refusal below off.
VELOTRAPLATFORM_EXPORT void runTestResets();

/// While on, the platform's own worker threads cannot be started, as when the
/// system refuses a thread (for the tests of what happens then).
VELOTRAPLATFORM_EXPORT void setThreadCreationRefusedForTests(bool refused);
VELOTRAPLATFORM_EXPORT bool threadCreationRefusedForTests();

}  // namespace velotra::platform
