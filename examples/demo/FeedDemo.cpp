// The demo's feed step: a preloaded page, the feed screen and paging by its load-more row.
#include "DemoLoop.h"
#include "FeedDemo.h"

#include "feed/VLTFeedHandler.h"
#include "feed/ViewController/VLTFeedViewController.h"
#include "feed/UI/Header/VLTFeedDefaultHeaderView.h"
#include "platform/UI/Label.h"
#include "platform/UI/ViewController.h"
#include "platform/UI/Window.h"

#include <cstdio>
#include <memory>
#include <string>

namespace velotra::demo {
namespace {

using ::demo::runUntil;
using ::demo::yesNo;

std::string rowKinds(const VLTFeedViewTypes& rows) {
    std::string text;
    for (const auto& row : rows) {
        const char* kind = "?";
        if (std::dynamic_pointer_cast<const VLTFeedViewTypeAd>(row)) kind = "ad";
        else if (std::dynamic_pointer_cast<const VLTFeedViewTypeCpsAd>(row)) kind = "shopping";
        else if (std::dynamic_pointer_cast<const VLTFeedViewTypeArticle>(row)) kind = "article";
        else if (std::dynamic_pointer_cast<const VLTFeedViewTypeCarousel>(row)) kind = "carousel";
        else if (std::dynamic_pointer_cast<const VLTFeedViewTypeCategory>(row)) kind = "categories";
        else if (std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(row)) kind = "load-more";
        else if (std::dynamic_pointer_cast<const VLTFeedViewTypeError>(row)) kind = "empty";
        text += (text.empty() ? "" : " ") + std::string(kind);
    }
    return text;
}

}  // namespace

bool runFeedRoad() {
    std::printf("Feed\n");
    auto config = std::make_shared<VLTFeedConfig>("demo-unit");
    config->setArticlesEnabled(true);
    config->setAutoLoadingEnabled(true);
    VLTFeedHandler feed(config);

    bool preloaded = false, done = false;
    feed.preload([&](int) { preloaded = done = true; }, [&](const VLTError& error) {
        std::printf("  preload failed: code %d\n", static_cast<int>(error.code()));
        done = true;
    });
    runUntil([&] { return done; }, 10.0);
    std::printf("  preloaded: %s, %llu ads\n", yesNo(preloaded), static_cast<unsigned long long>(feed.adsCount()));

    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 812});
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto screen = feed.populateViewController();
    root->present(screen, false);
    runUntil([&] { return root->presentedViewController() == screen; }, 5.0);
    window->layoutIfNeeded();

    if (auto header = std::dynamic_pointer_cast<VLTFeedDefaultHeaderView>(screen->headerView()))
        std::printf("  header: %s\n", header->titleLabel()->text().value_or("").c_str());
    std::string tabs;
    for (const auto& item : screen->tabBar()->items()) tabs += (tabs.empty() ? "" : ", ") + item->title();
    std::printf("  tabs: %s\n", tabs.c_str());
    auto page = screen->feedViews().empty() ? nullptr : screen->feedViews().front();
    if (!page) return false;
    std::size_t first = page->viewTypes().size();
    std::printf("  rows: %s\n", rowKinds(page->viewTypes()).c_str());

    // The reader scrolls to the end: the load-more row comes into view, the
    // impression tracker reports it and the next page comes.
    auto table = page->scrollView();
    bool paged = runUntil(
        [&] {
            window->layoutIfNeeded();
            const double end = table->contentSize().height - table->bounds().size.height;
            if (end > table->contentOffset().y) table->setContentOffset({0, end});
            window->layoutIfNeeded();
            return page->viewTypes().size() > first;
        },
        10.0);
    std::printf("  next page by the load-more row: %s (%zu rows)\n", yesNo(paged), page->viewTypes().size());
    screen->dismiss(false);
    runUntil([&] { return root->presentedViewController() == nullptr; }, 5.0);
    return preloaded && paged;
}

}  // namespace velotra::demo
