#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/UI/Image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velotra::testing {
class MivoResourceTestAccess;
}

namespace velotra {

/// Where every library of the kit looks up its localized texts and images:
/// always in the core library's resources, so that the feed and native
/// libraries share the core's string tables. Thread-safe.
///
/// Resources live in one folder:
/// - Strings/<language>.json: a JSON object of key -> text per language tag
///   ("en.json", "de.json", "pt-BR.json");
/// - Images/<name>.png, with optional @2x / @3x variants.
/// The folder is the first that exists of: $VELOTRA_RESOURCE_DIR; the
/// installed folder share/velotra/Resources next to the library's lib folder
/// (<prefix>/lib/libVelotra.so -> <prefix>/share/velotra/Resources); the
/// source tree's core/Resources that the library was built from.
class VELOTRA_EXPORT MivoResource {
public:
    /// The bottom sheet's corner radius in points.
    static constexpr double tarnell_bottom_sheet_corner_radius = 8.0;

    /// `localizedString:`: the text of the key for the current language. The
    /// first of the device's preferred languages that has a table is used
    /// ("de-DE", then "de"), else English; a key missing there is looked up in
    /// the English table, and a key found nowhere gives the key itself.
    static std::string localizedString(const std::string& key);

    /// `imageWithName:`: the image of that name, nil when there is none. The
    /// variant for the main screen's scale is preferred (name@3x.png on a
    /// scale-3 screen), then name@2x.png, then name.png. Names with a path
    /// separator or "." / ".." never leave the folder: they give nil.
    static std::shared_ptr<platform::Image> imageWithName(const std::string& name);

    /// The resource folder in use (see above).
    static std::filesystem::path resourceDirectory();

private:
    friend class testing::MivoResourceTestAccess;
    /// Drops the parsed string tables; the next lookup reads them again. Not exported.
    VELOTRA_NO_EXPORT static void forgetTables();
};

}  // namespace velotra
