/*
 * Installs a recording loader as the shared image loader and checks two things: the prefetcher
 * sends every convertible creative URL in one list, and VLTImageFetcher loads only when it has
 * both a URL and a view.
 */
#include <velotra/native/Utils/VLTCreativePrefetcher.h>

#include <velotra/native/Utils/VLTImageFetcher.h>
#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

// Records each load's URL and keeps each prefetch call as its own list, so the test can check the
// number of calls as well as their order.
class RecordingLoader : public platform::ImageLoader {
public:
    std::vector<std::string> loads;
    std::vector<std::vector<std::string>> prefetches;
    void load(const platform::URL& url, const std::shared_ptr<platform::ImageView>&, Completion) override {
        loads.push_back(url.absoluteString());
    }
    void prefetch(const std::vector<platform::URL>& urls) override {
        auto& list = prefetches.emplace_back();
        for (const auto& u : urls) list.push_back(u.absoluteString());
    }
};

TEST(VLTCreativePrefetcherTest, HandsConvertibleImageUrlsToTheLoaderInOneList) {
    auto loader = std::make_shared<RecordingLoader>();
    velotra::testing::ImageLoaderTestAccess::setShared(loader);
    auto full = std::make_shared<VLTCreative>(Json{{"icon_url", "https://i.example/icon.png"},
                                                  {"image_url", "https://i.example/a b.png"},
                                                  {"overlay_image_url", "https://i.example/o.png"}});
    auto partial = std::make_shared<VLTCreative>(Json{{"image_url", "https://i.example/2.png"}});
    // The full creative adds three URLs and the partial one adds only its image, so one call
    // should carry four URLs.
    VLTCreativePrefetcher({full, partial}).prefetch();
    ASSERT_EQ(loader->prefetches.size(), 1u);
    // The space in "a b.png" arrives as %20, which shows the text went through URL conversion
    // before reaching the loader.
    EXPECT_EQ(loader->prefetches[0],
              (std::vector<std::string>{"https://i.example/icon.png", "https://i.example/a%20b.png",
                                        "https://i.example/o.png", "https://i.example/2.png"}));

    auto view = std::make_shared<platform::ImageView>();
    // Only this call reaches load. The null URL on the next line clears the view instead, and the
    // null view after that returns at once.
    VLTImageFetcher::renderImage("https://i.example/x y.png", view);
    VLTImageFetcher::renderImage(std::nullopt, view);
    VLTImageFetcher::renderImage("https://i.example/z.png", nullptr);
    EXPECT_EQ(loader->loads, (std::vector<std::string>{"https://i.example/x%20y.png"}));
}

}  // namespace
}  // namespace velotra
