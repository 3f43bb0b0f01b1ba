/*
 * Tests the store product sheet: its load completion runs only after the main run loop drains,
 * parameters carrying just an ad-network version fail as an unknown product, and an injected
 * failure comes back as the load error. It also checks that finishing dismisses the sheet, tells
 * the delegate, and does not keep that delegate alive. RecordingDelegate and LoadResult record
 * each callback so a test can count and inspect them after runUntilIdle.
 */
#include <velotra/platform/UI/StoreProductViewController.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

using namespace velotra::platform;
namespace key = store_product_parameter;

namespace {

struct RecordingDelegate : StoreProductViewControllerDelegate {
    std::vector<std::shared_ptr<StoreProductViewController>> finished;
    void productViewControllerDidFinish(const std::shared_ptr<StoreProductViewController>& c) override {
        finished.push_back(c);
    }
};

struct LoadResult {
    int calls = 0;
    bool loaded = false;
    std::optional<Error> error;
};

// The lambda captures r by reference, so the LoadResult must outlive the completion. Each call
// overwrites loaded and error and adds one to calls, so a second call would show up as calls of 2.
StoreProductViewController::LoadCompletion recordInto(LoadResult& r) {
    return [&r](bool loaded, const std::optional<Error>& error) {
        ++r.calls;
        r.loaded = loaded;
        r.error = error;
    };
}

}  // namespace

TEST(StoreProductViewControllerTest, LoadAnswersOnTheMainQueue) {
    auto sheet = std::make_shared<StoreProductViewController>();
    LoadResult ok, unknown, forced;

    sheet->loadProduct({{key::kITunesItemIdentifier, std::string("123")}}, recordInto(ok));
    EXPECT_EQ(sheet->loadState(), StoreProductViewController::LoadState::Loading);
    // No call yet shows that loadProduct queues the completion on the main queue rather than
    // running it inline.
    EXPECT_EQ(ok.calls, 0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ok.calls, 1);
    EXPECT_TRUE(ok.loaded);
    EXPECT_EQ(sheet->loadState(), StoreProductViewController::LoadState::Loaded);

    sheet->loadProduct({{key::kAdNetworkVersion, std::string("2.0")}}, recordInto(unknown));
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(unknown.loaded);
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->code, store_product_error::kUnknownProduct);

    // With this failure set, even a valid identifier is expected to come back failed, with the
    // injected domain and code 7 passed through unchanged.
    velotra::testing::StoreProductViewControllerTestAccess::setLoadFailure(Error("Store", 7, "offline"));
    sheet->loadProduct({{key::kITunesItemIdentifier, std::string("123")}}, recordInto(forced));
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(forced.loaded);
    ASSERT_TRUE(forced.error);
    EXPECT_EQ(forced.error->code, 7);
    EXPECT_EQ(sheet->loadState(), StoreProductViewController::LoadState::Failed);
    EXPECT_EQ(sheet->loadError()->domain, "Store");
}

TEST(StoreProductViewControllerTest, FinishDismissesAndTellsAWeakDelegate) {
    auto root = std::make_shared<ViewController>();
    auto sheet = std::make_shared<StoreProductViewController>();
    auto delegate = std::make_shared<RecordingDelegate>();
    sheet->setDelegate(delegate);
    root->present(sheet, true);

    sheet->finish();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_EQ(delegate->finished.size(), 1u);
    EXPECT_EQ(delegate->finished[0], sheet);

    // The weak pointer is taken before the reset, so the test can see whether the sheet was
    // holding a strong reference.
    std::weak_ptr<RecordingDelegate> weak = delegate;
    delegate.reset();
    EXPECT_TRUE(weak.expired());  // the sheet does not keep its delegate alive
    sheet->finish();              // and finishing without one is harmless
}
