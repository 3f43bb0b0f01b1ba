/*
 * Opens the store sheet for store-product links. The URL overloads parse text, check the link with
 * MivoStoreKitProduct, build the product from it and pass it to openWithStoreKitProduct, which
 * creates, loads and presents the sheet.
 */
#include <velotra/core/Lib/StoreKit/MivoStoreKit.h>

#include <velotra/core/Utils/VLTLog.h>

namespace velotra {

bool MivoStoreKit::canOpenURL(const platform::URL& url) {
    return MivoStoreKitProduct::canTransformURL(url);
}

bool MivoStoreKit::canOpenURL(std::string_view url) {
    auto parsed = platform::URL::parse(url);
    return parsed && canOpenURL(*parsed);
}

void MivoStoreKit::openURL(const platform::URL& url, const std::shared_ptr<platform::ViewController>& viewController) {
    if (!canOpenURL(url)) return;
    // productWithURL checks the same rule as canOpenURL, so the product here is not null.
    openWithStoreKitProduct(MivoStoreKitProduct::productWithURL(url), viewController);
}

void MivoStoreKit::openURL(std::string_view url, const std::shared_ptr<platform::ViewController>& viewController) {
    auto parsed = platform::URL::parse(url);
    if (!parsed) return;
    openURL(*parsed, viewController);
}

void MivoStoreKit::openWithStoreKitProduct(const std::shared_ptr<MivoStoreKitProduct>& product,
                                           const std::shared_ptr<platform::ViewController>& viewController) {
    if (!product || !viewController) {
        VLTLog("Store sheet not opened: no product or no view controller");
        return;
    }
    auto sheet = std::make_shared<platform::StoreProductViewController>();
    // weak_from_this is empty unless this object is owned by a shared_ptr, so the sheet gets a
    // usable delegate only from instances made that way.
    sheet->setDelegate(weak_from_this());
    sheet->loadProduct(product->transformToSKStoreProductParameters());
    viewController->present(sheet, true);
}

void MivoStoreKit::productViewControllerDidFinish(const std::shared_ptr<platform::StoreProductViewController>&) {}

}  // namespace velotra
