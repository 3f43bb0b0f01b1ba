/*
 * Tests CurlImageLoader against a local loopback server whose replies carry a minimal PNG header
 * built by png(), so the loader sizes them without real pixels. One test scrolls a table of 60
 * picture rows while slow prefetches hold the connections. It checks that the pictures of rows
 * scrolled away are never requested. The others cover setting the view, the cache, redirects, each
 * error code and the rule that a later load wins. Outcome and record capture a completion's result
 * so pumpUntil can wait for it.
 */
#include <velotra/platform/UI/ImageLoader.h>

#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/TableView.h>
#include <velotra/platform/UI/TableViewCell.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <set>

using namespace velotra::platform;
using velotra::testing::LoopbackServer;

namespace {

// A PNG header of 40 x 30 pixels (nothing after it is read).
std::string png(std::uint32_t w, std::uint32_t h) {
    // The first 16 bytes are fixed; w and h follow as four big-endian bytes each, at offsets 16
    // and 20 where pixelSize reads them, and 16 zero bytes pad the end.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    return s + std::string(16, '\0');
}

struct Outcome {
    std::shared_ptr<Image> image;
    std::optional<Error> error;
    bool done = false;
};

ImageLoader::Completion record(Outcome& o) {
    // Captures o by reference, so the Outcome must outlive the load's completion.
    return [&o](const std::shared_ptr<Image>& image, const std::optional<Error>& error) {
        o.image = image;
        o.error = error;
        o.done = true;
    };
}

// A row with a picture: each row loads "/row?r=<row>" into its image view.
class PictureCell : public TableViewCell {
public:
    std::shared_ptr<ImageView> picture;
    void initialize() override {
        picture = std::make_shared<ImageView>(Rect::make(0, 0, 80, 80));
        contentView()->addSubview(picture);
    }
};

class PictureRows : public TableViewDataSource {
public:
    std::string base;
    int numberOfRows(TableView&, int) override { return 60; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
        auto cell = std::static_pointer_cast<PictureCell>(table.dequeueReusableCell("picture", ip));
        // Cleared first so a reused cell never shows the picture of the row it held before; the
        // new load also replaces that view's latest URL in the loader.
        cell->picture->setImage(nullptr);
        ImageLoader::shared()->load(*URL::parse(base + "/row?r=" + std::to_string(ip.row)), cell->picture);
        return cell;
    }
};

}  // namespace

TEST(ImageLoaderTest, ImagesWaitForAPlaceAndACellThatLeavesTheScreenNeverFetchesItsImage) {
    // Thousands of images used to open as many connections at once, and a
    // row scrolled away still fetched its picture.
    LoopbackServer server(16);
    server.on("GET", "/slow").respond(200, png(1, 1), "image/png").delay(std::chrono::milliseconds(300));
    server.on("GET", "/row").respond(200, png(4, 4), "image/png");
    auto loader = std::make_shared<CurlImageLoader>();
    // Makes this loader ImageLoader::shared(), which PictureRows calls for every row.
    velotra::testing::ImageLoaderTestAccess::setShared(loader);

    // Six slow images fill the host's places; the rows' pictures wait behind them.
    std::vector<URL> slow;
    for (int i = 0; i < 6; ++i) slow.push_back(*URL::parse(server.url("/slow?i=" + std::to_string(i))));
    loader->prefetch(slow);

    velotra::testing::ScreenHarness screen;
    auto rows = std::make_shared<PictureRows>();
    rows->base = server.url("");
    auto table = std::make_shared<TableView>(screen.root->view()->bounds());
    table->setRowHeight(100);
    table->registerCell<PictureCell>("picture");
    table->setDataSource(rows);
    screen.root->view()->addSubview(table);
    screen.settle();
    std::set<int> firstRows;
    for (const auto& ip : table->indexPathsForVisibleRows()) firstRows.insert(ip.row);
    ASSERT_FALSE(firstRows.empty());
    // The visible rows have all asked for pictures, yet no more than kPerOrigin requests may have
    // reached the server.
    EXPECT_LE(server.requestCount(), HttpTransport::kPerOrigin);

    // The user scrolls the first rows away while their pictures still wait.
    screen.dragContent(table, {{0, 1000}, {0, 3000}});
    screen.endDrag();
    std::vector<std::shared_ptr<PictureCell>> shown;
    for (const auto& ip : table->indexPathsForVisibleRows())
        shown.push_back(std::static_pointer_cast<PictureCell>(table->cellForRow(ip)));
    ASSERT_FALSE(shown.empty());
    // Waits until every cell now on screen shows a picture.
    ASSERT_TRUE(velotra::testing::pumpUntil([&] {
        for (const auto& cell : shown)
            if (!cell->picture->image()) return false;
        return true;
    }));

    std::set<int> connections;
    for (const auto& request : server.requests()) {
        // Each distinct remote port is one connection the transport opened to the server.
        connections.insert(request.remotePort);
        if (request.path != "/row") continue;
        const int row = std::stoi(request.param("r").value_or("-1"));
        // Any /row request for a row that was on the first screen fails the test.
        EXPECT_EQ(firstRows.count(row), 0u) << "row " << row << " left the screen, yet its picture was fetched";
    }
    EXPECT_LE(connections.size(), HttpTransport::kPerOrigin);
}

TEST(ImageLoaderTest, LoadsIntoTheViewCachesAndFailsCleanly) {
    LoopbackServer server;
    server.on("GET", "/a.png").respond(200, png(40, 30), "image/png");
    server.on("GET", "/moved").redirect(302, "/a.png");
    server.on("GET", "/big.png").respond(200, png(1, 1) + std::string(4096, 'x'), "image/png");
    server.on("GET", "/text").respond(200, "hello", "text/plain");
    CurlImageLoader::Options options;
    options.maxBytes = 1024;
    auto loader = std::make_shared<CurlImageLoader>(options);
    auto view = std::make_shared<ImageView>();

    Outcome first;
    // The redirect to /a.png is followed and its 40 x 30 header gives the size; the image is
    // cached under the /moved URL text, not the final URL.
    loader->load(*URL::parse(server.url("/moved")), view, record(first));
    EXPECT_FALSE(first.done);  // never inside the call
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return first.done; }));
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->size, (Size{40, 30}));
    EXPECT_EQ(view->image(), first.image);

    // A cache hit sends nothing and sets the image at once.
    auto again = std::make_shared<ImageView>();
    std::size_t before = server.requestCount();
    Outcome cached;
    loader->load(*URL::parse(server.url("/moved")), again, record(cached));
    EXPECT_EQ(again->image(), first.image);
    // Even a cache hit posts its completion, so the loop must run before done is set.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(cached.done);
    EXPECT_EQ(server.requestCount(), before);

    // Failures leave the view as it was.
    struct Case {
        std::string url;
        std::int64_t code;
    };
    const Case cases[] = {
        {server.url("/big.png"), image_loader_error::kTooLarge},
        {"ftp://127.0.0.1/a.png", image_loader_error::kUnsupportedURL},
        {"file:///etc/hostname", image_loader_error::kUnsupportedURL},
        {server.url("/missing.png"), image_loader_error::kBadStatus},
        {server.url("/text"), image_loader_error::kNotAnImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Outcome failed;
        loader->load(*URL::parse(c.url), view, record(failed));
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return failed.done; }));
        EXPECT_FALSE(failed.image);
        ASSERT_TRUE(failed.error);
        EXPECT_EQ(failed.error->code, c.code);
        EXPECT_EQ(view->image(), first.image);
        EXPECT_EQ(loader->cachedImage(*URL::parse(c.url)), nullptr);
    }
}

TEST(ImageLoaderTest, ALaterLoadIntoTheSameViewWinsAndPrefetchFillsTheCache) {
    LoopbackServer server;
    server.on("GET", "/slow.png").respond(200, png(1, 1), "image/png").delay(std::chrono::milliseconds(200));
    server.on("GET", "/fast.png").respond(200, png(2, 2), "image/png");
    auto loader = std::make_shared<CurlImageLoader>();
    auto view = std::make_shared<ImageView>();
    Outcome slow, fast;
    loader->load(*URL::parse(server.url("/slow.png")), view, record(slow));
    // latest_ now holds /fast.png for the view, so the slow reply, whenever it arrives, does not
    // replace the 2 x 2 image.
    loader->load(*URL::parse(server.url("/fast.png")), view, record(fast));
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return slow.done && fast.done; }));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size, (Size{2, 2}));

    loader->clearCache();
    // Prefetch has no view and no completion, so only the cache shows the outcome.
    loader->prefetch({*URL::parse(server.url("/fast.png")), *URL::parse(server.url("/slow.png"))});
    ASSERT_TRUE(velotra::testing::pumpUntil([&] {
        return loader->cachedImage(*URL::parse(server.url("/fast.png"))) &&
               loader->cachedImage(*URL::parse(server.url("/slow.png")));
    }));
}
