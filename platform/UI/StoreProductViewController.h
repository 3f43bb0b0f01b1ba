#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Foundation/UUID.h>
#include <velotra/platform/UI/ViewController.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace velotra::testing {
class StoreProductViewControllerTestAccess;
}  // namespace velotra::testing

namespace velotra::platform {

/// Keys of the store sheet's product parameters.
namespace store_product_parameter {
inline constexpr const char* kITunesItemIdentifier = "StoreProductITunesItemIdentifier";
inline constexpr const char* kAdNetworkIdentifier = "StoreProductAdNetworkIdentifier";
inline constexpr const char* kAdNetworkCampaignIdentifier = "StoreProductAdNetworkCampaignIdentifier";
inline constexpr const char* kAdNetworkVersion = "StoreProductAdNetworkVersion";
inline constexpr const char* kAdNetworkNonce = "StoreProductAdNetworkNonce";
inline constexpr const char* kAdNetworkSourceAppStoreIdentifier = "StoreProductAdNetworkSourceAppStoreIdentifier";
inline constexpr const char* kAdNetworkTimestamp = "StoreProductAdNetworkTimestamp";
inline constexpr const char* kAdNetworkAttributionSignature = "StoreProductAdNetworkAttributionSignature";
}  // namespace store_product_parameter

/// Errors of the store sheet.
namespace store_product_error {
inline constexpr const char* kDomain = "VelotraStoreProductErrorDomain";
/// The parameters name no product (no item identifier).
inline constexpr std::int64_t kUnknownProduct = 1;
}  // namespace store_product_error

/// A parameter value: text, or a UUID (the nonce).
using StoreProductParameterValue = std::variant<std::string, UUID>;
using StoreProductParameters = std::map<std::string, StoreProductParameterValue>;

class StoreProductViewController;

/// What the sheet tells its delegate. Optional: the default does nothing.
class VELOTRAPLATFORM_EXPORT StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    /// productViewControllerDidFinish: — the user closed the sheet; it has
    /// already dismissed itself.
    virtual void productViewControllerDidFinish(const std::shared_ptr<StoreProductViewController>& controller);
};

/// The app-store product sheet: loads a product from its parameters and is
/// presented modally. Headless: a load succeeds when the parameters name an
/// item and fails with kUnknownProduct otherwise; the answer comes on the
/// main queue. Main thread only (checked in debug builds, see
/// platform/RunLoop/MainThread.h).
class VELOTRAPLATFORM_EXPORT StoreProductViewController : public ViewController {
public:
    enum class LoadState { NotLoaded, Loading, Loaded, Failed };
    /// (loaded, error) — the error is set when loading failed.
    using LoadCompletion = std::function<void(bool loaded, const std::optional<Error>& error)>;

    StoreProductViewController() = default;

    /// The delegate, held weakly.
    void setDelegate(const std::weak_ptr<StoreProductViewControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<StoreProductViewControllerDelegate> delegate() const { return delegate_.lock(); }

    /// loadProductWithParameters:completionBlock:
    /// Starts loading; the completion, when given, is called on the main queue
    /// after this call returns. A later load replaces an earlier one, whose
    /// completion is still called with its own outcome.
    void loadProduct(StoreProductParameters parameters, LoadCompletion completion = {});

    /// The parameters of the last load, nil before any.
    const std::optional<StoreProductParameters>& parameters() const { return parameters_; }
    LoadState loadState() const { return state_; }
    /// Why the last load failed.
    const std::optional<Error>& loadError() const { return error_; }

    /// The user closes the sheet: it dismisses itself when presented, then
    /// tells its delegate (if it is still alive).
    void finish();

private:
    friend class testing::StoreProductViewControllerTestAccess;
    /// The failure every load answers with while it is set (tests set it).
    VELOTRAPLATFORM_NO_EXPORT static std::optional<Error>& forcedLoadFailure();

    std::weak_ptr<StoreProductViewControllerDelegate> delegate_;
    std::optional<StoreProductParameters> parameters_;
    LoadState state_ = LoadState::NotLoaded;
    std::optional<Error> error_;
    std::uint64_t loadGeneration_ = 0;
};

}  // namespace velotra::platform
