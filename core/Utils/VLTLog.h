#pragma once

#include <velotra/VelotraExport.h>

#include <string_view>

namespace velotra {

/// The logging gate: writes "[Velotra] " + message when the configuration set
/// on the facade has logging on. Closed until a configuration is set.
VELOTRA_EXPORT void VLTLog(std::string_view message);

/// Writes the line whatever the gate says (the few lines that are always logged).
VELOTRA_EXPORT void VLTLogAlways(std::string_view message);

/// Whether the gate is open now.
VELOTRA_EXPORT bool VLTLoggingEnabled();

/// Opens or closes the gate. The facade calls it when a configuration is set;
/// nothing else should.
VELOTRA_EXPORT void VLTSetLoggingEnabled(bool enabled);

}  // namespace velotra
