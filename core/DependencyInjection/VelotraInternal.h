#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Auth/VLTAuthManager.h>
#include <velotra/core/DependencyInjection/VLTProvider.h>
#include <velotra/core/Models/VLTHostFacts.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velotra::testing {
class VelotraInternalTestAccess;
}

namespace velotra {

/// The kit's internal shared object: owns the one VLTProvider, through which
/// the other subsystems reach the shared objects and factories. Not for hosts.
class VELOTRA_EXPORT VelotraInternal {
public:
    /// The one instance, created on first use; it lives for the process.
    static std::shared_ptr<VelotraInternal> sharedInstance();

    VelotraInternal(const VelotraInternal&) = delete;
    VelotraInternal& operator=(const VelotraInternal&) = delete;

    /// What the kit reads of the host's configuration (VLTConfig, which the
    /// facade holds).
    struct HostConfiguration {
        std::string appId;
        std::optional<std::string> appGroupId;
        /// The configuration's environment selects the production inquiry page.
        bool productionInquiryPage = true;
    };
    /// Answers the host's configuration as it is at the call; nil while the
    /// host has set none.
    using HostConfigurationSource = std::function<std::optional<HostConfiguration>()>;

    /// Binds the source of the host's configuration (an empty one unbinds it).
    /// The facade, which holds the configuration, binds it when it is made;
    /// until then the kit has no configuration. Binds the browser hub's facts
    /// too, as making the instance does. Thread-safe.
    static void bindHostConfiguration(HostConfigurationSource source);

    /// The facts the kit's objects read (VLTHostFacts), each at the call: the
    /// shared instance's auth manager's profile (null when there is none or
    /// it cannot be reached, with a log line), the bound configuration's app
    /// id, and the inquiry page: INQUIRY_URL_BETA for a configuration whose
    /// environment is not production, else the provider's inquiry address.
    /// Making them makes nothing: a getter reaches the shared instance only
    /// when it is called.
    static VLTHostFacts hostFacts();

    /// `provider`: created with the instance, reading the host's
    /// configuration (its app-group id) and the deployment's environment at
    /// that moment, and never replaced afterwards. The request layer's auth
    /// token is bound to this provider's auth manager.
    std::shared_ptr<VLTProvider> provider() const;

    /// `authManager`: the provider's auth manager.
    std::shared_ptr<VLTAuthManager> authManager() const;

    /// Makes `profile` the current user profile as it is, without the
    /// facade's profile road: nothing is registered and nothing is logged out,
    /// so the stored auth token and the widget archive stay. A road still
    /// waiting for the tracking prompt gives way to it, as it would to a later
    /// setUserProfile. The widget library adopts the host app's registered
    /// profile this way. (Body in VelotraSession.cpp, beside the profile road.)
    void adoptUserProfile(std::shared_ptr<VLTUserProfile> profile);

private:
    friend class testing::VelotraInternalTestAccess;
    VelotraInternal();
    static std::shared_ptr<VLTProvider> makeProvider();
    /// The shared instance when it was made, else null (it is never made here).
    static std::shared_ptr<VelotraInternal> sharedIfMade();

    mutable std::mutex mutex_;
    // Null only after test support dropped it, until the next read (then made anew).
    mutable std::shared_ptr<VLTProvider> provider_;
};

}  // namespace velotra
