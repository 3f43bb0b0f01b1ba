#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <filesystem>
#include <string>

namespace velotra::platform {

/// The kit's data directory: $VELOTRA_DATA_DIR, else $XDG_DATA_HOME/velotra,
/// else ~/.local/share/velotra. Read afresh on each call.
VELOTRAPLATFORM_EXPORT std::filesystem::path dataDirectory();

/// Creates the data directory (mode 0700) when missing. False when it cannot.
VELOTRAPLATFORM_EXPORT bool ensureDataDirectory(std::string* error = nullptr);

/// Encodes outside text as one file-name component: unreserved characters
/// (A-Z a-z 0-9 - . _) stay, everything else becomes %XX. Never yields "", "." or "..".
VELOTRAPLATFORM_EXPORT std::string encodeFileName(const std::string& text);

}  // namespace velotra::platform
