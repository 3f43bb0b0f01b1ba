// The demo's feed step: a preloaded page, the feed screen and paging by its load-more row.
#include "DemoLoop.h"
#include "FeedDemo.h"

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/feed/VLTFeedHandler.h>
#include <velotra/feed/ViewController/VLTFeedViewController.h>
#include <velotra/feed/UI/Header/VLTFeedDefaultHeaderView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/TableView.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace velotra::demo {
namespace {

using ::demo::runUntil;
using ::demo::yesNo;

// One line: the row's kind and, for a single ad or an article, its title.
std::string describeRow(const std::shared_ptr<const VLTFeedViewType>& row) {
    auto titled = [](const char* kind, const std::optional<std::string>& title) {
        return std::string(kind) + " \"" + title.value_or("") + "\"";
    };
    if (auto ad = std::dynamic_pointer_cast<const VLTFeedViewTypeAd>(row)) return titled("ad", ad->ad->creative()->title());
    if (auto ad = std::dynamic_pointer_cast<const VLTFeedViewTypeCpsAd>(row))
        return titled("shopping", ad->ad->creative()->title());
    if (auto article = std::dynamic_pointer_cast<const VLTFeedViewTypeArticle>(row))
        return titled("article", article->article->creative()->title());
    if (auto carousel = std::dynamic_pointer_cast<const VLTFeedViewTypeCarousel>(row))
        return "carousel \"" + carousel->title + "\", " + std::to_string(carousel->ads.size()) + " cards";
    if (std::dynamic_pointer_cast<const VLTFeedViewTypeCategory>(row)) return "categories";
    if (std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(row)) return "load-more";
    if (std::dynamic_pointer_cast<const VLTFeedViewTypeError>(row)) return "empty";
    return "?";
}

// Every row with the height its cell takes. Rows are measured when they come
// into view, so the list is skimmed once (no time passes: nothing is counted
// as seen) and put back where it was.
void printRows(platform::Window& window, VLTFeedContainerViewController& page) {
    auto table = page.scrollView();
    const auto offset = table->contentOffset();
    for (double y = 0; y < table->contentSize().height; y += table->bounds().height()) {
        table->setContentOffset({0, y});
        window.layoutIfNeeded();
    }
    table->setContentOffset(offset);
    window.layoutIfNeeded();
    const auto& rows = page.viewTypes();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double height = table->rectForRow(platform::IndexPath{0, static_cast<int>(i)}).height();
        std::printf("    %2zu %4.0f pt  %s\n", i, std::round(height), describeRow(rows[i]).c_str());
    }
}

}  // namespace

bool runFeedRoad() {
    std::printf("Feed\n");
    auto config = std::make_shared<VLTFeedConfig>("demo-unit");
    config->setTabUiEnabled(true);
    config->setHomeTabEnabled(true);  // home, offers and shopping; articles on the home tab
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
    const auto& items = screen->tabBar()->items();
    const auto& pages = screen->feedViews();
    if (pages.empty() || pages.size() != items.size()) return ::demo::expect(false, "the feed screen has no list per tab");

    // Each tab in turn, as a tap on the tab bar chooses it; its rows are
    // printed once its list has settled (the shopping tab asks for its
    // categories first).
    for (std::size_t i = 0; i < pages.size(); ++i) {
        screen->tabBar()->setSelectedTabIndex(i);
        runUntil([] { return false; }, 0.5);
        window->layoutIfNeeded();
        std::printf("  tab %s:\n", items[i]->title().c_str());
        printRows(*window, *pages[i]);
    }

    // Back on the home tab the reader scrolls to the end: the load-more row
    // comes into view, the impression tracker reports it and the next page
    // of articles comes.
    screen->tabBar()->setSelectedTabIndex(0);
    auto page = pages.front();
    const std::size_t first = page->viewTypes().size();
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
    std::printf("  next page by the load-more row: %s\n", yesNo(paged));
    std::printf("  tab %s:\n", items.front()->title().c_str());
    printRows(*window, *page);
    screen->dismiss(false);
    runUntil([&] { return root->presentedViewController() == nullptr; }, 5.0);
    return ::demo::expect(preloaded, "the feed's first page was not preloaded") &&
           ::demo::expect(paged, "scrolling to the load-more row brought no next page");
}

}  // namespace velotra::demo
