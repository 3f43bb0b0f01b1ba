#include <velotra/native/Utils/VLTImageFetcher.h>

#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <string>

using namespace velotra;

namespace {

// The first bytes of a PNG of `width` x `height`: enough for the loader, which reads only the size.
std::string pngHeader(unsigned width, unsigned height) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    s.append("\x08\x06\0\0\0", 5);
    return s;
}

}  // namespace

// A reused image view given no usable URL is cleared at once and stays
// clear when the earlier ad's picture arrives afterwards.
TEST(VLTImageFetcherTest, NoUsableUrlClearsTheViewAndDropsItsPendingPicture) {
    velotra::testing::LoopbackServer server;
    server.on("GET", "/old.png").respond(200, pngHeader(40, 30), "image/png").delay(std::chrono::milliseconds(50));
    server.on("GET", "/shown.png").respond(200, pngHeader(10, 10), "image/png");
    velotra::testing::ImageLoaderTestAccess::setShared(std::make_shared<platform::CurlImageLoader>());

    auto view = std::make_shared<platform::ImageView>();
    VLTImageFetcher::renderImage(server.url("/shown.png"), view);
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return view->image() != nullptr; }));
    VLTImageFetcher::renderImage("", view);  // text that is no URL
    EXPECT_EQ(view->image(), nullptr);

    bool oldArrived = false;
    platform::ImageLoader::shared()->load(*platform::URL::parse(server.url("/old.png")), view,
                                          [&](const auto&, const auto&) { oldArrived = true; });
    VLTImageFetcher::renderImage(std::nullopt, view);
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return oldArrived; }));
    EXPECT_EQ(view->image(), nullptr) << "the earlier load was cancelled";
}
