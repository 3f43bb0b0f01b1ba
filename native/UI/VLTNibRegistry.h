#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/View.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velotra::testing {
class VLTNibRegistryTestAccess;
}  // namespace velotra::testing

namespace velotra {

/// Layouts that views load by name, as nib files would be loaded: each is a
/// builder registered under the layout's name that makes the layout's
/// top-level views and connects the outlets of its owner (the view that
/// loads it). The native library registers its own layouts (the default ad
/// holder's "VLTDefaultAdViewHolder") when it is loaded; a host registers
/// the layout its holder subclass names.
///
/// Trust: builders are the host's and the kit's code. Main thread only
/// (checked in debug builds, see platform/RunLoop/MainThread.h), as the views
/// that load layouts are.
class VELOTRANATIVE_EXPORT VLTNibRegistry {
public:
    using Builder = std::function<std::vector<std::shared_ptr<platform::View>>(platform::View& owner)>;

    VLTNibRegistry() = delete;

    /// Registers the builder of `name`, replacing an earlier one; an empty
    /// builder removes the name.
    static void registerNib(const std::string& name, Builder builder);
    /// Registers the builder of `name` unless one has that name already: the
    /// kit's own layouts, which a host's layout of the same name replaces.
    static void registerIfAbsent(const std::string& name, Builder builder);
    /// Whether a builder has that name.
    static bool hasNib(const std::string& name);
    /// The top-level views of `name` built for `owner`; none (and one log
    /// line) when no builder has that name.
    static std::vector<std::shared_ptr<platform::View>> load(const std::string& name, platform::View& owner);

private:
    friend class testing::VLTNibRegistryTestAccess;
    /// Every registration goes; the kit's own layouts register again on first use.
    VELOTRANATIVE_NO_EXPORT static void forgetLayouts();
};

}  // namespace velotra
