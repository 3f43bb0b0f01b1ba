#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/StoreKit/MivoStoreKitProduct.h>
#include <velotra/platform/UI/StoreProductViewController.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>
#include <string_view>

namespace velotra {

/// Opens the app-store product sheet for a store-product link or product.
/// Main thread only. Make it with std::make_shared: the sheets it opens hold it
/// weakly as their delegate.
class VELOTRA_EXPORT MivoStoreKit : public platform::StoreProductViewControllerDelegate,
                                    public std::enable_shared_from_this<MivoStoreKit> {
public:
    /// canOpenURL: whether the URL is a store-product link
    /// (MivoStoreKitProduct::canTransformURL). The phone's "system 14 or later"
    /// gate takes its modern road here: the platform's store sheet always takes
    /// attribution parameters, whatever version the device reports.
    static bool canOpenURL(const platform::URL& url);
    static bool canOpenURL(std::string_view url);

    /// openURL:viewController: opens the sheet for the link when canOpenURL
    /// says yes; otherwise does nothing.
    void openURL(const platform::URL& url, const std::shared_ptr<platform::ViewController>& viewController);
    void openURL(std::string_view url, const std::shared_ptr<platform::ViewController>& viewController);

    /// openWithStoreKitProduct:viewController: makes a new store sheet with
    /// this object as its delegate, loads it with the product's parameters
    /// (no completion) and presents it from the view controller, animated.
    /// Without a product or a view controller nothing happens (logged).
    void openWithStoreKitProduct(const std::shared_ptr<MivoStoreKitProduct>& product,
                                 const std::shared_ptr<platform::ViewController>& viewController);

    /// productViewControllerDidFinish: does nothing (the sheet dismisses itself).
    void productViewControllerDidFinish(
        const std::shared_ptr<platform::StoreProductViewController>& controller) override;
};

}  // namespace velotra
