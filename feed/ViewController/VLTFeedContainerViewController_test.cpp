/*
 * Drives the feed page controller inside a screen harness and checks what it shows and asks for.
 * Each test publishes rows in one of two ways: directly through ScriptedViewModel, or through the
 * kit's own view model over a FakeRepository whose pending requests the test completes or fails by
 * hand. The page is shown under the harness root, and the test then moves time with advance(),
 * lets layout run with settle(), drags, scrolls and taps. It then compares rows, cells, frames,
 * spinners, repository calls and what RecordingScreen heard. Tests that show several pages in a
 * loop detach each page from the root before showing the next.
 */
#include <velotra/feed/ViewController/VLTFeedContainerViewController.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultAdViewHolder.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultArticleViewHolder.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultCpsAdViewHolder.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultErrorView.h>
#include <velotra/feed/UI/Cell/VLTFeedAdViewCell.h>
#include <velotra/feed/UI/Cell/VLTFeedArticleViewCell.h>
#include <velotra/feed/UI/Cell/VLTSpotlightedAdsViewCell.h>
#include <velotra/feed/UI/Cell/VLTFeedCategoryPickerCell.h>
#include <velotra/feed/UI/Cell/VLTFeedErrorViewCell.h>
#include <velotra/feed/ViewModel/VLTFeedViewModelFactory.h>
#include <velotra/core/Network/VLTError.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/native/Article/VLTArticlePresenter.h>
#include <velotra/testing/ArticleTestSupport.h>
#include <velotra/testing/FeedViewModelTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
using velotra::testing::FakeRepository;

namespace {

// A tab view model whose rows the test publishes.
class ScriptedViewModel : public VLTFeedViewModelProtocol {
public:
    // Counts each request, so tests can check one request per visible stretch of the load-more
    // row.
    void loadMoreItems() override { ++loadMores; }
    // The stream comes from a behaviour subject, which hands its latest value to a new subscriber.
    // Rows sent before show() therefore still reach the page.
    Stream<VLTFeedViewTypes> viewTypes() const override { return rows.asStream(); }
    // Both getters return null and both setters do nothing, so the page has to work with a view
    // model that has no config and no repository.
    std::shared_ptr<VLTFeedConfig> config() const override { return nullptr; }
    void setConfig(std::shared_ptr<VLTFeedConfig>) override {}
    std::shared_ptr<VLTFeedItemRepository> repository() const override { return nullptr; }
    void setRepository(std::shared_ptr<VLTFeedItemRepository>) override {}
    // A choice of no category is recorded as "all". This is how the relay test tells a tap on the
    // first chip from a tap on a named category.
    void didSelectCategory(const std::optional<std::string>& category) override {
        categories.push_back(category.value_or("all"));
    }
    // Starts with an empty row array, so a page shown before any sendNext has no rows.
    BehaviourSubject<VLTFeedViewTypes> rows{VLTFeedViewTypes{}};
    int loadMores = 0;
    std::vector<std::string> categories;
};

// Records each delegate callback in the order it arrives. Tests compare the whole vector, so extra
// or reordered calls make them fail.
struct RecordingScreen : VLTFeedContainerViewDelegate {
    void showOfferTab() override { heard.push_back("offers"); }
    void showShoppingTab() override { heard.push_back("shopping"); }
    void feedScrollViewDidScroll(ScrollView& scrollView) override {
        // The cast truncates the offset, so a scroll to y = 30 is recorded as "scrolled 30".
        heard.push_back("scrolled " + std::to_string(static_cast<int>(scrollView.contentOffset().y)));
    }
    std::vector<std::string> heard;
};

// A default-built row of kind Row, with no payload. It is used for load-more, error and similar
// rows.
template <class Row>
std::shared_ptr<const VLTFeedViewType> row() {
    return std::make_shared<Row>();
}

// Every call builds a new row object holding the ad from makeAd(id). Two calls with the same id
// therefore give two distinct row objects.
std::shared_ptr<const VLTFeedViewType> adRow(int id) {
    auto r = std::make_shared<VLTFeedViewTypeAd>();
    r->ad = velotra::testing::makeAd(id);
    return r;
}

// Same as adRow, but for an article row with the article from makeArticle(id).
std::shared_ptr<const VLTFeedViewType> articleRow(int id) {
    auto r = std::make_shared<VLTFeedViewTypeArticle>();
    r->article = velotra::testing::makeArticle(id);
    return r;
}

// An article row of a full article: title, channel, picture proportions, source.
std::shared_ptr<VLTFeedViewTypeArticle> fullArticleRow(int id, std::optional<std::string> title, double width,
                                                        double height) {
    // The creative carries the picture proportions that the article card uses. The title is added
    // only when given, so the nullopt case builds an article with no title at all.
    Json creative = {{"width", width}, {"height", height}};
    if (title) creative["title"] = *title;
    auto r = std::make_shared<VLTFeedViewTypeArticle>();
    // The source URL ends in the id. The click test's journal expects the open call for article 7
    // to carry that URL.
    r->article = std::make_shared<VLTArticle>(Json{{"id", id},
                                                   {"source_url", "https://news.example/a/" + std::to_string(id)},
                                                   {"channel", {{"name", "Daily"}}},
                                                   {"creative", creative}});
    return r;
}

// A host's article card: its own padding and height.
class HostArticleCard : public VLTFeedDefaultArticleViewHolder {
public:
    using VLTFeedDefaultArticleViewHolder::VLTFeedDefaultArticleViewHolder;
    // A left padding of 12 instead of the default card's 20. The class test reads it back from the
    // card's padding constraint.
    double detailViewPadding() const override { return 12; }
    // A fixed height of 150 at any width. The class test expects exactly this row height when the
    // host card is configured.
    Size sizeThatFits(Size size) const override { return Size{size.width, 150}; }
};

// A host's error view that changes its title alone.
class TitledErrorView : public VLTFeedDefaultErrorView {
public:
    using VLTFeedDefaultErrorView::VLTFeedDefaultErrorView;
    // Only the title is overridden. The error test expects the default description and picture to
    // stay.
    std::string errorTitleText() const override { return "Host title"; }
};

// A card row of 100 points, standing in for the ad and article cards.
class CardCell : public TableViewCell {
public:
    // The same height of 100 at any width. Once show(cards = true) registers this class, ad and
    // article rows can be checked against a plain 100-point grid.
    double fittingHeight(double) const override { return 100; }
};

// Adds nothing to the base error view. The error-cell test uses it to check that the first class
// given to a cell is the one the cell keeps.
class PlainErrorView : public VLTFeedErrorView {
public:
    using VLTFeedErrorView::VLTFeedErrorView;
};

// The screen lives in the fixture because the page holds its delegate only weakly; without the
// fixture's shared pointer, the relayed calls would go nowhere.
struct FeedPageTest : ::testing::Test, velotra::testing::ScreenHarness {
    std::shared_ptr<VLTFeedConfig> config = std::make_shared<VLTFeedConfig>("unit-1");
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();

    // The kit's view model for tab type `tabType`, on `repository`, with the fixture's config.
    std::shared_ptr<VLTFeedViewModelProtocol> modelOn(const std::shared_ptr<FakeRepository>& repository,
                                                      std::int64_t tabType = VLTFeedTabTypeSingleList) {
        // The factory picks the view model kind by tab type. Config and repository are set before
        // the model is returned, so they are in place before the page sees any rows.
        auto model = VLTFeedViewModelFactory::createForTabType(tabType);
        model->setConfig(config);
        model->setRepository(repository);
        return model;
    }

    std::shared_ptr<VLTFeedContainerViewController> show(std::shared_ptr<VLTFeedViewModelProtocol> model,
                                                         bool cards = false) {
        // The shared screen converts to the weak delegate the page keeps.
        auto page = VLTFeedContainerViewController::create(config, std::move(model), screen);
        // Loads the view first, because scrollView() stays null until then and registerCell needs
        // the table.
        page->view();
        // Registering after the load makes ad and article rows dequeue CardCell. Every such row is
        // then 100 points tall, which the paging and separator tests rely on.
        if (cards)
            for (const char* kind : {"ad", "article"}) page->scrollView()->registerCell<CardCell>(kind);
        // Adds the page as a child controller and its view as a subview, then makes it fill the
        // root's bounds. Tests use the page size this gives (375 wide, 812 tall).
        root->addChild(page);
        root->view()->addSubview(page->view());
        page->view()->setFrame(root->view()->bounds());
        settle();
        return page;
    }

    // The reader drags the list to `y` through the window and lets go.
    void scrollTo(const VLTFeedContainerViewController& page, double y) {
        // ASSERT inside a void helper returns from the helper only, so a failed drag still lets
        // the test go on and fail later.
        ASSERT_TRUE(dragContent(page.scrollView(), {Point{0, y}}));
        endDrag();
        settle();
    }

    // Drags on down until the list ends (rows measured on the way lengthen it).
    void scrollToEnd(const VLTFeedContainerViewController& page) {
        // The limit of 50 drags keeps the loop bounded. Rows measured during a drag lengthen the
        // content, so a single drag to 1e6 can stop short of the real end. The loop stops once a
        // drag leaves the offset unchanged.
        for (int i = 0; i < 50; ++i) {
            const double before = page.scrollView()->contentOffset().y;
            scrollTo(page, 1e6);
            if (page.scrollView()->contentOffset().y == before) return;
        }
    }

    // Returns the first visible load-more cell, or null. Null means either that the list has no
    // load-more row or that the row is out of view.
    std::shared_ptr<VLTFeedLoadMoreViewCell> loadMoreCell(const VLTFeedContainerViewController& page) {
        for (const auto& cell : page.scrollView()->visibleCells())
            if (auto loadMore = std::dynamic_pointer_cast<VLTFeedLoadMoreViewCell>(cell)) return loadMore;
        return nullptr;
    }
};

}  // namespace

// The error row fills the whole table height, which puts the load-more row just below the fold.
TEST_F(FeedPageTest, ALoadMoreRowAsksOncePerVisibleStretch) {
    auto model = std::make_shared<ScriptedViewModel>();
    model->rows.sendNext({row<VLTFeedViewTypeError>(), row<VLTFeedViewTypeLoadMore>()});
    auto page = show(model);
    auto table = page->scrollView();
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).height(), table->bounds().height());

    // While the load-more row is out of view, time passing must not trigger a request.
    advance(0.5);  // below the fold: nothing asked
    EXPECT_EQ(model->loadMores, 0);

    // An offset of 50 uncovers the 50-point load-more row, so it is fully in view.
    table->setContentOffset(Point{0, 50});
    settle();
    auto cell = loadMoreCell(*page);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(table->rectForRow(IndexPath{0, 1}).height(), 50);
    advance(1.0);
    EXPECT_EQ(model->loadMores, 1);  // one stretch, one request
    EXPECT_TRUE(cell->loadMoreView()->indicatorView()->isAnimating());

    // Scrolling back to 0 hides the row and ends its stretch. Coming back to 50 starts a second
    // stretch, which makes a second request.
    table->setContentOffset(Point{0, 0});
    settle();
    advance(0.5);
    table->setContentOffset(Point{0, 50});
    settle();
    advance(0.5);
    EXPECT_EQ(model->loadMores, 2);  // out and back: another

    // New rows reload the table: the row still in view starts a new stretch.
    model->rows.sendNext({row<VLTFeedViewTypeError>(), row<VLTFeedViewTypeLoadMore>()});
    settle();
    advance(0.5);
    EXPECT_EQ(model->loadMores, 3);
}

TEST_F(FeedPageTest, TheEndOfPagingRemovesTheLoadMoreRowAndAsksNoMore) {
    // With auto loading on, the kit's view model appends a load-more row after the single ad.
    config->setAutoLoadingEnabled(true);
    auto repository = std::make_shared<FakeRepository>();
    repository->setItems(velotra::testing::adItems({velotra::testing::makeAd(1)}));
    auto model = modelOn(repository);
    auto page = show(model);
    EXPECT_EQ(velotra::testing::describe(page->viewTypes()), "Ad1 LoadMore");

    advance(0.5);
    ASSERT_EQ(repository->calls, std::vector<std::string>{"items"});
    // An empty-response failure means the list has no more pages. The load-more row disappears,
    // and even 2 s later the page has made no second call.
    repository->pending[0].fail(VLTError::streamErrorForEmptyRespose());
    settle();
    EXPECT_EQ(velotra::testing::describe(page->viewTypes()), "Ad1");
    EXPECT_EQ(loadMoreCell(*page), nullptr);
    advance(2.0);
    EXPECT_EQ(repository->calls, std::vector<std::string>{"items"});
}

// A load-more whose request fails (a time-out) keeps its row and stops its
// spinner: seen again, it asks again, not before the back-off has passed;
// a row that stays in view asks again once the back-off has passed. The
// spinner turns only while a request is out.
TEST_F(FeedPageTest, AFailedLoadMoreKeepsItsRowAndAsksAgainAfterTheBackOff) {
    // 20 ads of 100 points each make a list longer than the page. scrollToEnd has to drag down to
    // reach the load-more row.
    config->setAutoLoadingEnabled(true);
    auto repository = std::make_shared<FakeRepository>();
    repository->setItems(velotra::testing::adItems(velotra::testing::makeAds(1, 20)));
    auto model = modelOn(repository);
    auto page = show(model, true);
    auto table = page->scrollView();
    // Reads false when no load-more cell is in view, so it says nothing about the spinner of a row
    // that is hidden.
    auto spinner = [&] {
        auto cell = loadMoreCell(*page);
        return cell && cell->loadMoreView()->indicatorView()->isAnimating();
    };

    scrollToEnd(*page);
    advance(0.5);
    ASSERT_EQ(repository->calls, std::vector<std::string>{"items"});
    EXPECT_TRUE(spinner());
    // A time-out keeps the row, unlike the empty-response failure of the previous test, and the
    // spinner stops because no request is out.
    repository->pending[0].fail(VLTError(VLTErrorCodeTimeout).streamError());
    settle();
    EXPECT_NE(loadMoreCell(*page), nullptr);
    EXPECT_FALSE(spinner());

    // Out of view and straight back: it asks, and the request goes out once
    // the back-off (1 s after the first failure) has passed.
    scrollTo(*page, 0);
    scrollToEnd(*page);
    ASSERT_NE(loadMoreCell(*page), nullptr);
    // About 0.5 s after coming back into view the back-off has not passed yet. The call count
    // stays at 1 and the spinner is still.
    advance(0.5);
    EXPECT_EQ(repository->calls.size(), 1u);
    EXPECT_FALSE(spinner()) << "waiting out the back-off, nothing is out";
    // 0.5 + 0.6 = 1.1 s takes the wait past the 1 s back-off, so the second request goes out and
    // the spinner turns.
    advance(0.6);
    ASSERT_EQ(repository->calls.size(), 2u);
    EXPECT_TRUE(spinner());
    repository->pending[1].fail(VLTError(VLTErrorCodeTimeout).streamError());
    settle();
    EXPECT_FALSE(spinner());

    // Still in view: asked again once the second back-off (2 s) has passed.
    advance(1.9);
    EXPECT_EQ(repository->calls.size(), 2u);
    advance(0.5);
    ASSERT_EQ(repository->calls.size(), 3u);
    EXPECT_TRUE(spinner());
    // A success with 21 ads gives 21 ad rows plus the load-more row: 22 rows.
    repository->setItems(velotra::testing::adItems(velotra::testing::makeAds(1, 21)));
    repository->pending[2].sendValue(1);
    settle();
    EXPECT_EQ(velotra::testing::describe(page->viewTypes()).substr(0, 4), "Ad1 ");
    EXPECT_EQ(table->numberOfRows(0), 22);

    // Out of view when its back-off ends: it asks when it comes back.
    scrollToEnd(*page);
    advance(0.5);
    ASSERT_EQ(repository->calls.size(), 4u);
    // This time the row is scrolled out of view before the back-off can end. Waiting 3 s with the
    // row hidden must not make a call. Only when the row comes back does the fifth call go out.
    repository->pending[3].fail(VLTError(VLTErrorCodeTimeout).streamError());
    settle();
    scrollTo(*page, 0);
    advance(3.0);
    EXPECT_EQ(repository->calls.size(), 4u);
    scrollToEnd(*page);
    advance(0.5);
    EXPECT_EQ(repository->calls.size(), 5u);
}

// A feed made wider: every ad row in view takes its card's height at the new
// width, so the card's picture (whose height follows its width) stays above
// the texts and the call-to-action under it.
TEST_F(FeedPageTest, AWiderFeedMeasuresItsCardRowsAgain) {
    // No CardCell is registered, so the rows use the default ad cards. Their real heights depend
    // on the width.
    auto model = std::make_shared<ScriptedViewModel>();
    model->rows.sendNext({adRow(1), adRow(2), adRow(3)});
    auto page = show(model);
    auto table = page->scrollView();
    // The widths go narrower, wider, then narrower again. This checks that a row's height follows
    // the current width and is not kept from an earlier layout.
    for (double width : {300.0, 375.0, 340.0}) {
        page->view()->setFrame(Rect::make(0, 0, width, 812));
        settle();
        ASSERT_EQ(table->bounds().width(), width);
        for (int row = 0; row < 2; ++row) {
            auto cell = std::dynamic_pointer_cast<VLTFeedAdViewCell>(table->cellForRow(IndexPath{0, row}));
            ASSERT_NE(cell, nullptr) << width << " row " << row;
            auto card = std::dynamic_pointer_cast<VLTFeedDefaultAdViewHolder>(cell->viewHolder());
            ASSERT_NE(card, nullptr);
            // The expected height is the card's own sizeThatFits at the new width. Both the row
            // rect and the cell frame must match it.
            const double fits = card->sizeThatFits(Size{width, 0}).height;
            EXPECT_EQ(table->rectForRow(IndexPath{0, row}).height(), fits) << width << " row " << row;
            EXPECT_EQ(cell->frame().height(), fits) << width << " row " << row;
            const Rect picture = card->mediaView()->convertRectTo(card->mediaView()->bounds(), card.get());
            const Rect cta = card->cta()->convertRectTo(card->cta()->bounds(), card.get());
            EXPECT_LE(picture.maxY(), cta.minY()) << width << " row " << row;
            EXPECT_LE(cta.maxY(), card->bounds().maxY()) << width << " row " << row;
        }
    }
}

// At the end of a long list, a page arrives: the rows that were on screen stay
// where they were, and the new load-more row, once scrolled to, asks again.
TEST_F(FeedPageTest, APageArrivingAtTheEndKeepsTheRowsInViewAndPagingGoesOn) {
    // 30 ads at 100 points each make a list that ends well below the 812-point page.
    config->setAutoLoadingEnabled(true);
    auto repository = std::make_shared<FakeRepository>();
    auto items = velotra::testing::adItems(velotra::testing::makeAds(1, 30));
    repository->setItems(items);
    auto model = modelOn(repository);
    auto page = show(model, true);
    auto table = page->scrollView();
    scrollToEnd(*page);
    const double end = table->contentOffset().y;
    // At the end, the offset equals the content height minus the 812-point page height.
    ASSERT_EQ(end, table->contentSize().height - 812);
    advance(0.5);
    ASSERT_EQ(repository->calls, std::vector<std::string>{"items"});
    std::map<int, double> tops;  // the ad rows on screen, by row
    // Row 30 is the load-more row, so only ad rows (indices 0 to 29) go into the map of tops.
    for (const auto& path : table->indexPathsForVisibleRows())
        if (path.row < 30) tops[path.row] = table->rectForRow(path).minY();
    ASSERT_GE(tops.size(), 7u);

    // The repository now returns the first 30 ads followed by ten new ones. The page receives a
    // longer array whose first 30 rows are the same items as before.
    for (const auto& item : velotra::testing::adItems(velotra::testing::makeAds(31, 10))) items.push_back(item);
    repository->setItems(items);  // the list goes on: the same items, then the page
    repository->pending[0].sendValue(1);
    settle();
    // The offset and every remembered row top must stay unchanged. This rests on the estimated
    // heights taken from the previous rows: a wrong estimate would move the rows above the new
    // page.
    EXPECT_EQ(table->contentOffset().y, end);
    for (const auto& [row, top] : tops) {
        auto cell = table->cellForRow(IndexPath{0, row});
        ASSERT_NE(cell, nullptr) << "row " << row << " left the screen";
        EXPECT_EQ(cell->frame().minY(), top);
    }

    scrollToEnd(*page);
    ASSERT_NE(loadMoreCell(*page), nullptr);
    advance(0.5);
    // A second "items" call shows that paging goes on through the new load-more row.
    EXPECT_EQ(repository->calls, (std::vector<std::string>{"items", "items"}));
}

// Rows appended before the last row (a page at the end, the load-more row
// made anew): the rows above keep their cells and heights, and the table asks
// only for the rows from the first that changed.
TEST_F(FeedPageTest, AppendedRowsKeepTheRowsAboveAsTheyAre) {
    auto model = std::make_shared<ScriptedViewModel>();
    VLTFeedViewTypes rows;
    // The same row objects stay in `rows` across both publications. Only the load-more row is new
    // each time, so the page sees the ad rows' identities unchanged.
    for (int i = 1; i <= 12; ++i) rows.push_back(adRow(i));
    model->rows.sendNext([&] {
        auto shown = rows;
        shown.push_back(row<VLTFeedViewTypeLoadMore>());
        return shown;
    }());
    auto page = show(model, true);
    auto table = page->scrollView();
    scrollToEnd(*page);
    // Remembers the cell object of each visible ad row. The check after the append compares these
    // objects to tell whether the table asked for those rows again.
    std::map<int, std::shared_ptr<TableViewCell>> cells;
    for (const auto& path : table->indexPathsForVisibleRows())
        if (path.row < 12) cells[path.row] = table->cellForRow(path);
    ASSERT_GE(cells.size(), 5u);
    const double end = table->contentOffset().y;

    for (int i = 13; i <= 20; ++i) rows.push_back(adRow(i));
    auto shown = rows;
    shown.push_back(row<VLTFeedViewTypeLoadMore>());
    model->rows.sendNext(shown);
    settle();
    EXPECT_EQ(table->numberOfRows(0), 21);
    EXPECT_EQ(table->contentOffset().y, end);
    for (const auto& [index, cell] : cells) {
        // The same cell object must come back. A new one would mean the row was reloaded instead
        // of being kept.
        EXPECT_EQ(table->cellForRow(IndexPath{0, index}), cell) << "row " << index << " was asked for again";
        EXPECT_EQ(table->rectForRow(IndexPath{0, index}).height(), 100) << index;
    }
    // The last card above the new rows now has a separator under it.
    scrollToEnd(*page);
    EXPECT_EQ(velotra::testing::describe(page->viewTypes()).substr(0, 8), "Ad1 Ad2 ");
    // Row 19 holds the last ad, Ad20, followed by the load-more row. Since it is not the last row,
    // it carries a separator.
    auto card = table->cellForRow(IndexPath{0, 19});
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->contentView()->viewWithTag(VLTFeedContainerViewController::kSeparatorTag), nullptr);
}

// Fewer rows than the offset reaches (another category chosen at the end of
// a long list): the list ends at its last row, which is in view.
TEST_F(FeedPageTest, ShorterRowsBringTheOffsetBackToTheirEnd) {
    auto model = std::make_shared<ScriptedViewModel>();
    VLTFeedViewTypes rows;
    for (int i = 1; i <= 30; ++i) rows.push_back(adRow(i));
    model->rows.sendNext(rows);
    auto page = show(model, true);
    auto table = page->scrollView();
    scrollToEnd(*page);
    ASSERT_EQ(table->contentOffset().y, table->contentSize().height - 812);

    VLTFeedViewTypes fewer;
    // 25 new ads replace 30. The old end offset now lies past the new content, so the offset has
    // to come back to the new end.
    for (int i = 31; i <= 55; ++i) fewer.push_back(adRow(i));
    model->rows.sendNext(fewer);
    settle();
    EXPECT_LE(table->contentOffset().y, table->contentSize().height - 812);
    // With 100-point rows and an 812-point page, at least 8 rows must be in view at the list's
    // end.
    EXPECT_GE(table->visibleCells().size(), 8u);
}

// Two categories chosen in a row: the second is asked for once the first
// load has ended, and its ads are shown.
TEST_F(FeedPageTest, ACategoryChosenWhileAnotherLoadsIsLoadedNext) {
    // These flags give the offers-with-home tab a category picker row at index 0. Its chips are
    // then found by their localized titles.
    config->setAutoLoadingEnabled(true);
    config->setFilterUiEnabled(true);
    config->setTabUiEnabled(true);
    config->setHomeTabEnabled(true);
    auto repository = std::make_shared<FakeRepository>();
    repository->setItems(velotra::testing::adItems({velotra::testing::makeAd(1, "cpc")}));
    auto model = modelOn(repository, VLTFeedTabTypeOffersWithHome);
    auto page = show(model);
    const auto participation = MivoResource::localizedString("mv_feed_category_participation");
    const auto mission = MivoResource::localizedString("mv_feed_category_mission");
    // Returns null when row 0 is not a picker cell or no chip has the title, so a failed lookup
    // makes tap() fail the ASSERT.
    auto chip = [&](const std::string& title) -> std::shared_ptr<View> {
        auto picker =
            std::dynamic_pointer_cast<VLTFeedCategoryPickerCell>(page->scrollView()->cellForRow(IndexPath{0, 0}));
        if (!picker) return nullptr;
        for (const auto& c : picker->picker()->itemViews())
            if (c->title(ControlState::Normal) == title) return c;
        return nullptr;
    };
    ASSERT_TRUE(tap(chip(participation)));
    settle();
    // The second chip is tapped while the first load is still out. Only the first request may be
    // recorded so far.
    ASSERT_TRUE(tap(chip(mission)));
    settle();
    ASSERT_EQ(repository->calls, std::vector<std::string>{"ads 4,5"});

    auto items = velotra::testing::adItems({velotra::testing::makeAd(1, "cpc"), velotra::testing::makeAd(2, "cpi")});
    repository->setItems(items);
    // Completing the first load lets the queued second category be requested.
    repository->pending[0].sendValue(1);
    settle();
    ASSERT_EQ(repository->calls, (std::vector<std::string>{"ads 4,5", "ads 6"}));
    items.push_back(VLTFeedItem::withAd(velotra::testing::makeAd(3, "cpa")));
    repository->setItems(items);
    repository->pending[1].sendValue(1);
    settle();
    // The text after the picker row's description, which ends at ']', must be the rows of the
    // second load.
    EXPECT_EQ(velotra::testing::describe(page->viewTypes()).substr(velotra::testing::describe(page->viewTypes()).find(']') + 1),
              " Ad3 LoadMore");
}

TEST_F(FeedPageTest, AClosedPageLeavesNothingAliveInTheTracker) {
    auto model = std::make_shared<ScriptedViewModel>();
    model->rows.sendNext({row<VLTFeedViewTypeLoadMore>()});
    std::weak_ptr<VLTFeedContainerViewController> weakPage;
    std::weak_ptr<VLTLoadMoreView> weakView;
    {
        auto page = show(model);
        weakPage = page;
        auto cell = loadMoreCell(*page);
        ASSERT_NE(cell, nullptr);
        weakView = cell->loadMoreView();
        // A visible load-more view is registered with the impression tracker. The final check
        // expects that registration gone once the page closes.
        EXPECT_TRUE(MivoImpressionTracker::sharedInstance().isRegistered(cell->loadMoreView().get()));
        advance(0.5);
        EXPECT_EQ(model->loadMores, 1);
        page->view()->removeFromSuperview();
        page->removeFromParent();
    }
    // Lets deferred work run before checking that the page and its load-more view are freed and
    // the tracker holds nothing. The model outlives the page, so its subscription must not keep
    // the page alive.
    advance(0.5);
    EXPECT_TRUE(weakPage.expired());
    EXPECT_TRUE(weakView.expired());
    EXPECT_EQ(MivoImpressionTracker::sharedInstance().registeredCount(), 0u);
}

TEST_F(FeedPageTest, SeparatorsGoUnderCardsThatAreNotLast) {
    // A horizontal margin of 10 on a 375-point row gives a separator 355 wide at x = 10.
    config->setSeparatorHorizontalMargin(10);
    struct Case {
        double configured;
        double height;
    };
    // A configured height of 0 ends up as a 4-point separator; 1.5 is kept as it is.
    for (auto c : {Case{0, 4}, Case{1.5, 1.5}}) {
        config->setSeparatorHeight(c.configured);
        auto model = std::make_shared<ScriptedViewModel>();
        auto categories = std::make_shared<VLTFeedViewTypeCategory>();
        categories->categories = {"SNS"};
        model->rows.sendNext({categories, adRow(1), articleRow(2), row<VLTFeedViewTypeLoadMore>()});
        auto page = show(model, true);
        auto cells = page->scrollView()->visibleCells();
        ASSERT_EQ(cells.size(), 4u);
        std::vector<bool> separated;
        // The tag 50000 is the page's separator tag.
        for (const auto& cell : cells) separated.push_back(cell->contentView()->viewWithTag(50000) != nullptr);
        // The category row and the last row get no separator. The ad and article rows each have a
        // row after them, so they get one.
        EXPECT_EQ(separated, (std::vector<bool>{false, true, true, false}));
        auto separator = cells[1]->contentView()->viewWithTag(50000);
        EXPECT_EQ(separator->frame(), Rect::make(10, cells[1]->contentView()->bounds().height(), 355, c.height));
        page->view()->removeFromSuperview();
        page->removeFromParent();
    }

    // [Ad, Ad]: the last ad has none until a page makes it not last.
    auto model = std::make_shared<ScriptedViewModel>();
    // Two ads: the first has a row after it and gets a separator; the second is last and gets
    // none.
    model->rows.sendNext({adRow(1), adRow(2)});
    auto page = show(model, true);
    auto cells = page->scrollView()->visibleCells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_NE(cells[0]->contentView()->viewWithTag(50000), nullptr);
    EXPECT_EQ(cells[1]->contentView()->viewWithTag(50000), nullptr);
    // A third ad makes the second ad not last, and republishing gives it a separator. The new last
    // ad has none.
    model->rows.sendNext({adRow(1), adRow(2), adRow(3)});
    settle();
    cells = page->scrollView()->visibleCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_NE(cells[1]->contentView()->viewWithTag(50000), nullptr);
    EXPECT_EQ(cells[2]->contentView()->viewWithTag(50000), nullptr);
}

TEST_F(FeedPageTest, AdRowsShowTheirAdsInCardsOfTheConfiguredClasses) {
    class HostProductCard : public VLTFeedDefaultCpsAdViewHolder {
    public:
        using VLTFeedDefaultCpsAdViewHolder::VLTFeedDefaultCpsAdViewHolder;
    };
    // Only the product card class is configured, so the ad row must fall back to the default ad
    // card.
    config->setCpsAdViewHolderClass(VLTViewClass<VLTAdViewHolder>::of<HostProductCard>());
    // A reward of 12.9 shows as "+12", as the check of the reward text expects.
    auto ad = velotra::testing::makeAd(velotra::testing::AdSpec{1, "cpc", 12.9});
    auto product = std::make_shared<VLTFeedViewTypeCpsAd>();
    product->ad = velotra::testing::makeAd(velotra::testing::AdSpec{2, "cps", 0, 20000});
    auto adRow = std::make_shared<VLTFeedViewTypeAd>();
    adRow->ad = ad;
    auto model = std::make_shared<ScriptedViewModel>();
    model->rows.sendNext({adRow, product});
    auto page = show(model);
    auto table = page->scrollView();

    auto adCell = std::dynamic_pointer_cast<VLTFeedAdViewCell>(table->cellForRow(IndexPath{0, 0}));
    ASSERT_NE(adCell, nullptr);
    auto card = std::dynamic_pointer_cast<VLTFeedDefaultAdViewHolder>(adCell->viewHolder());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nativeAdView()->ad(), ad);
    EXPECT_EQ(card->cta()->rewardText(), "+12");
    EXPECT_GT(table->rectForRow(IndexPath{0, 0}).height(), 0);
    EXPECT_EQ(card->frame().width(), 375);
    // The default card sits 16 in from each side of the 375-point row: 375 - 32 = 343 wide, with a
    // height set by the media aspect ratio.
    EXPECT_EQ(card->mediaView()->frame(), Rect::make(16, 0, 343, 343 * VLTMediaViewAspectRatio));
    EXPECT_GT(card->cta()->frame().width(), 0);

    auto productCell = std::dynamic_pointer_cast<VLTFeedCpsAdViewCell>(table->cellForRow(IndexPath{0, 1}));
    ASSERT_NE(productCell, nullptr);
    auto productCard = std::dynamic_pointer_cast<HostProductCard>(productCell->viewHolder());
    ASSERT_NE(productCard, nullptr);
    EXPECT_EQ(productCard->nativeAdView()->ad(), product->ad);
    EXPECT_GT(table->rectForRow(IndexPath{0, 1}).height(), 0);
    // The ad card's native view is registered with the impression tracker once it is shown.
    EXPECT_TRUE(MivoImpressionTracker::sharedInstance().isRegistered(card->nativeAdView().get()));
}

TEST_F(FeedPageTest, CarouselRowsShowProductCardsForShoppingAndRelayTheArrow) {
    auto carousel = std::make_shared<VLTFeedViewTypeCarousel>();
    carousel->title = "Hot deals";
    carousel->ads = velotra::testing::makeAds(1, 3, "cps");
    // A shopping carousel shows product cards, and its arrow must lead to the shopping tab.
    carousel->isShopping = true;
    carousel->navigation = true;
    auto model = std::make_shared<ScriptedViewModel>();
    model->rows.sendNext({carousel});
    auto page = show(model);
    auto table = page->scrollView();
    auto cell = std::dynamic_pointer_cast<VLTSpotlightedAdsViewCell>(table->cellForRow(IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).height(), 328);
    auto item = cell->carousel()->collectionView()->cellForItem(IndexPath{0, 0});
    ASSERT_NE(item, nullptr);
    // The card is looked up by tag 100 inside the carousel item. It must be a product (cps) card
    // because the carousel is a shopping one.
    EXPECT_NE(std::dynamic_pointer_cast<VLTFeedDefaultCpsAdViewHolder>(item->contentView()->viewWithTag(100)), nullptr);
    // The tap reaches the page's arrow handler, which tells the screen to show the shopping tab.
    ASSERT_TRUE(tap(cell->carousel()->navigationView()));
    EXPECT_EQ(screen->heard, std::vector<std::string>{"shopping"});
}

// Carousels fill most of the list as it opens: a drag that starts on one
// scrolls the list when it starts upward, and pages the carousel when it
// starts sideways.
TEST_F(FeedPageTest, ADragOnACarouselScrollsTheListUpAndTheCarouselSideways) {
    auto model = std::make_shared<ScriptedViewModel>();
    VLTFeedViewTypes rows;
    for (int i = 0; i < 4; ++i) {
        auto carousel = std::make_shared<VLTFeedViewTypeCarousel>();
        carousel->ads = velotra::testing::makeAds(1, 5);
        rows.push_back(carousel);
    }
    model->rows.sendNext(rows);
    auto page = show(model);
    auto table = page->scrollView();
    auto cell = std::dynamic_pointer_cast<VLTSpotlightedAdsViewCell>(table->cellForRow(IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    auto carousel = cell->carousel()->collectionView();
    struct Case {
        const char* name;
        Point firstStep;
        bool listScrolls;
    };
    // The first step decides the direction. (10, -100) is mostly vertical and moves the list by
    // 200 over the two steps; (-100, -10) is mostly sideways and pages the carousel by 200
    // instead.
    for (const auto& c : {Case{"upward", {10, -100}, true}, Case{"sideways", {-100, -10}, false}}) {
        SCOPED_TRACE(c.name);
        // Both offsets go back to zero before each case, so the second case is not affected by the
        // first.
        table->setContentOffset(Point{0, 0});
        carousel->setContentOffset(Point{0, 0});
        ASSERT_TRUE(drag(carousel, {c.firstStep, Point{2 * c.firstStep.x, 2 * c.firstStep.y}}));
        EXPECT_EQ(table->contentOffset().y, c.listScrolls ? 200 : 0);
        EXPECT_EQ(carousel->contentOffset().x, c.listScrolls ? 0 : 200);
        endDrag();
    }
}

TEST_F(FeedPageTest, ChoicesArrowsAndScrollingAreRelayed) {
    auto model = std::make_shared<ScriptedViewModel>();
    auto categories = std::make_shared<VLTFeedViewTypeCategory>();
    categories->categories = {"SNS", "Mission"};
    model->rows.sendNext({categories, row<VLTFeedViewTypeError>()});
    // The default filter text colour is set before show(), so the picker cell picks it up when it
    // is first configured.
    config->setFilterTextDefaultColor(Color{1, 0, 0, 1});
    auto page = show(model);
    auto cell = std::dynamic_pointer_cast<VLTFeedCategoryPickerCell>(page->scrollView()->visibleCells().at(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->picker()->titleNormalColor(), (Color{1, 0, 0, 1}));
    // Index 0 is the "all" chip, so the two named categories sit at indices 1 and 2. Index 2 is
    // Mission, and tapping index 0 records "all".
    ASSERT_TRUE(tap(cell->picker()->itemViews()[2]));
    ASSERT_TRUE(tap(cell->picker()->itemViews()[0]));
    EXPECT_EQ(model->categories, (std::vector<std::string>{"Mission", "all"}));

    VLTFeedViewTypeCarousel shopping;
    shopping.isShopping = true;
    // The relay chooses the tab by isShopping alone. A default carousel leads to the offers tab.
    page->didNavigtaionClickOnViewType(shopping);
    page->didNavigtaionClickOnViewType(VLTFeedViewTypeCarousel{});
    // Setting the offset directly, with no drag, still reaches the screen through
    // scrollViewDidScroll.
    page->scrollView()->setContentOffset(Point{0, 30});
    EXPECT_EQ(screen->heard, (std::vector<std::string>{"shopping", "offers", "scrolled 30"}));
    page->scrollToTop();
    EXPECT_EQ(page->scrollView()->contentOffset(), (Point{0, 0}));
}

// New rows reach the table on the next main-queue turn, also when the view
// model publishes them on another thread.
TEST_F(FeedPageTest, NewRowsReloadTheTableAfterOneMainQueueTurn) {
    // Runs the same check once on the main thread and once on a worker thread, which is joined
    // before the check.
    for (bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "published on another thread" : "published on the main thread");
        auto model = std::make_shared<ScriptedViewModel>();
        model->rows.sendNext({adRow(1)});
        auto page = show(model, true);
        auto table = page->scrollView();
        ASSERT_EQ(table->numberOfRows(0), 1);
        const VLTFeedViewTypes next = {adRow(1), articleRow(2)};
        if (elsewhere)
            std::thread([&] { model->rows.sendNext(next); }).join();
        else
            model->rows.sendNext(next);
        // Right after sendNext, the table still counts the old rows. The new rows appear only
        // after the main run loop has run until idle.
        EXPECT_EQ(table->numberOfRows(0), 1);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(table->numberOfRows(0), 2);
        EXPECT_NE(table->cellForRow(IndexPath{0, 1}), nullptr);
        page->view()->removeFromSuperview();
        page->removeFromParent();
    }
}

TEST_F(FeedPageTest, ErrorRowsShowTheConfiguredViewFillingThePage) {
    const std::string defaultTitle = MivoResource::localizedString("mv_feed_default_error_view_title");
    const std::string defaultDescription = MivoResource::localizedString("mv_feed_default_error_view_description");
    struct Case {
        const char* name;
        std::optional<VLTViewClass<VLTFeedErrorView>> errorClass;
        std::string title;
    };
    // A nullopt class must fall back to the default error view. The subclass changes only the
    // title.
    const Case cases[] = {
        {"default", std::nullopt, defaultTitle},
        {"a subclass that changes the title alone", VLTViewClass<VLTFeedErrorView>::of<TitledErrorView>(),
         "Host title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config->setErrorViewHolderClass(c.errorClass);
        auto model = std::make_shared<ScriptedViewModel>();
        model->rows.sendNext({row<VLTFeedViewTypeError>()});
        auto page = show(model);
        auto cell = std::dynamic_pointer_cast<VLTFeedErrorViewCell>(page->scrollView()->visibleCells().at(0));
        ASSERT_NE(cell, nullptr);
        auto view = std::dynamic_pointer_cast<VLTFeedDefaultErrorView>(cell->viewHolder());
        ASSERT_NE(view, nullptr);
        // The error view fills the whole 375 by 812 page.
        EXPECT_EQ(view->frame(), Rect::make(0, 0, 375, 812));
        EXPECT_EQ(view->errorTitleLabel()->text(), c.title);
        EXPECT_EQ(view->errorDescriptionLabel()->text(), defaultDescription);
        ASSERT_NE(view->errorImageView()->image(), nullptr);
        EXPECT_EQ(view->errorImageView()->image()->name, "feed_empty");

        // The picture is half the row wide and square; title 22 under it, the
        // description 10 under the title, 40 in from each side; centred.
        auto image = view->errorImageView()->frame();
        auto title = view->errorTitleLabel()->frame();
        auto description = view->errorDescriptionLabel()->frame();
        // Half of 375 is 187.5, and centring it gives x = (375 - 187.5) / 2 = 93.75.
        EXPECT_EQ(image, Rect::make(93.75, 0, 187.5, 187.5));
        EXPECT_EQ(title.minY(), image.maxY() + 22);
        EXPECT_EQ(description.minY(), title.maxY() + 10);
        EXPECT_EQ(title.minX(), 40);
        // Insets of 40 on each side leave 375 - 80 = 295 for the description.
        EXPECT_EQ(description.width(), 295);
        auto block = view->container()->frame();
        // The text block is centred vertically on the 812-point page, at y = 406.
        EXPECT_DOUBLE_EQ(block.midY(), 406);
        EXPECT_EQ(block.height(), description.maxY());
        page->view()->removeFromSuperview();
        page->removeFromParent();
    }
}

// Article rows are as tall as their card at the row's width: the picture 16 in
// with the creative's proportions (set by layout, the cell being new when it
// rendered), the title 20 in from each side, 16 under the title.
TEST_F(FeedPageTest, ArticleRowsTakeTheHeightOfTheirCardAtTheRowsWidth) {
    struct Case {
        double width;
        std::optional<std::string> title;
        double creativeWidth, creativeHeight;
        double picture;
    };
    // At 375 wide the picture is 343 wide and 343 × 360 / 640 = 192.9 tall, truncated to 192. At
    // 320, a square picture is 288 wide and 288 tall. With no proportions, the media aspect ratio
    // is used.
    const Case cases[] = {
        {375, "Rain tomorrow", 640, 360, 192},  // 343 x 360 / 640 at the laid-out width, truncated
        {320, "A long title that the card has to wrap over two lines at this width", 300, 300, 288},
        {375, std::nullopt, 0, 0, std::trunc(343 * VLTMediaViewAspectRatio)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto model = std::make_shared<ScriptedViewModel>();
        model->rows.sendNext({fullArticleRow(1, c.title, c.creativeWidth, c.creativeHeight), adRow(2)});
        // The page view is added straight to the root's view, with no child controller and no call
        // to show(). The width is set here, before any layout runs.
        auto page = VLTFeedContainerViewController::create(config, model, screen);
        root->view()->addSubview(page->view());
        page->view()->setFrame(Rect::make(0, 0, c.width, 812));
        settle();
        auto table = page->scrollView();
        auto cell = std::dynamic_pointer_cast<VLTFeedArticleViewCell>(table->cellForRow(IndexPath{0, 0}));
        ASSERT_NE(cell, nullptr);
        auto card = std::dynamic_pointer_cast<VLTFeedDefaultArticleViewHolder>(cell->viewHolder());
        ASSERT_NE(card, nullptr);
        const double height = table->rectForRow(IndexPath{0, 0}).height();
        EXPECT_EQ(card->frame(), Rect::make(0, 0, c.width, height));
        EXPECT_EQ(card->imageView->frame(), Rect::make(16, 16, c.width - 32, c.picture));
        EXPECT_EQ(card->imageView->layer()->cornerRadius, 8);
        auto title = card->titleLabel->frame();
        EXPECT_EQ(title.minX(), 20);
        EXPECT_EQ(title.width(), c.width - 40);
        EXPECT_EQ(height, title.maxY() + 16);
        // The ad row starts right where the article row ends, so the row's height and the card's
        // laid-out height agree.
        EXPECT_EQ(table->rectForRow(IndexPath{0, 1}).minY(), height);
        page->view()->removeFromSuperview();
    }
}

TEST_F(FeedPageTest, ArticleRowsShowTheConfiguredCardClass) {
    struct Case {
        const char* name;
        std::optional<VLTViewClass<VLTArticleViewHolder>> cardClass;
        const char* shown;
        double padding;
    };
    // The default card pads its details by 20 and the host card by 12. Only the host card has the
    // fixed height of 150.
    const Case cases[] = {
        {"default", std::nullopt, "VLTFeedDefaultArticleViewHolder", 20},
        {"host", VLTViewClass<VLTArticleViewHolder>::of<HostArticleCard>(), "HostArticleCard", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config->setArticleViewHolderClass(c.cardClass);
        auto model = std::make_shared<ScriptedViewModel>();
        auto article = fullArticleRow(1, "Rain tomorrow", 640, 360);
        model->rows.sendNext({article});
        auto page = show(model);
        auto cell = std::dynamic_pointer_cast<VLTFeedArticleViewCell>(page->scrollView()->cellForRow(IndexPath{0, 0}));
        ASSERT_NE(cell, nullptr);
        auto card = std::dynamic_pointer_cast<VLTFeedDefaultArticleViewHolder>(cell->viewHolder());
        ASSERT_NE(card, nullptr);
        // The card must be the host class exactly when a class is configured.
        EXPECT_EQ(std::dynamic_pointer_cast<HostArticleCard>(card) != nullptr, c.cardClass.has_value()) << c.shown;
        EXPECT_EQ(card->article(), article->article);
        EXPECT_EQ(card->detailViewPaddingLeft->constant(), c.padding);
        if (c.cardClass) {
            EXPECT_EQ(page->scrollView()->rectForRow(IndexPath{0, 0}).height(), 150);
        }
        page->view()->removeFromSuperview();
        page->removeFromParent();
    }
}

// The card's article view is seen by the impression tracker, and a tap on its
// title or picture in the list is a click through the article presenter.
TEST_F(FeedPageTest, ATapOnAnArticleRowIsAClick) {
    std::vector<std::string> journal;
    auto interactor = std::make_shared<velotra::testing::FakeArticleInteractor>(journal);
    auto model = std::make_shared<ScriptedViewModel>();
    const VLTFeedViewTypes rows = {fullArticleRow(7, "Rain tomorrow", 640, 360)};
    model->rows.sendNext(rows);
    auto page = show(model);
    auto cell = page->scrollView()->cellForRow(IndexPath{0, 0});
    auto card = std::dynamic_pointer_cast<VLTFeedDefaultArticleViewHolder>(
        std::static_pointer_cast<VLTFeedArticleViewCell>(cell)->viewHolder());
    ASSERT_NE(card, nullptr);
    // Installs a presenter maker that records into `journal` on the card's article view.
    velotra::testing::VLTArticleViewTestAccess::setPresenterMaker(
        *card->articleView, [&](const std::shared_ptr<VLTArticle>& article,
                                const std::shared_ptr<VLTArticleViewProtocol>& view) {
            return VLTArticlePresenter::create(article, view, interactor);
        });
    // The same row objects are published again. The same cell then renders the article again, this
    // time through the recording presenter.
    model->rows.sendNext(rows);  // shown again: the same cell renders it with the recording presenter
    settle();
    ASSERT_EQ(page->scrollView()->cellForRow(IndexPath{0, 0}), cell);

    // Lets the impression record before the taps. The journal expects it first, then one click and
    // one open for each tap.
    advance(1.5);
    ASSERT_TRUE(tap(card->titleLabel));
    ASSERT_TRUE(tap(card->imageView));
    EXPECT_EQ(journal, (std::vector<std::string>{"recordImpression", "recordClick", "open https://news.example/a/7",
                                                 "recordClick", "open https://news.example/a/7"}));
}

// A cell given back to the pool shows the next article in its first card,
// sized for that article; a later card class changes nothing.
TEST_F(FeedPageTest, AReusedArticleCellShowsTheNextArticle) {
    auto model = std::make_shared<ScriptedViewModel>();
    model->rows.sendNext({fullArticleRow(1, "Rain tomorrow", 640, 360)});
    auto page = show(model);
    auto table = page->scrollView();
    auto cell = std::dynamic_pointer_cast<VLTFeedArticleViewCell>(table->cellForRow(IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    auto card = std::static_pointer_cast<VLTFeedDefaultArticleViewHolder>(cell->viewHolder());
    const double first = table->rectForRow(IndexPath{0, 0}).height();

    auto next = fullArticleRow(2, "Sun on Sunday", 300, 300);
    // A new article row in the same position reuses the cell and its first card.
    model->rows.sendNext({next});
    settle();
    ASSERT_EQ(table->cellForRow(IndexPath{0, 0}), cell);
    // A class set after the card exists is ignored, and the card stays the same object.
    cell->setViewHolderClass(VLTViewClass<VLTArticleViewHolder>::of<HostArticleCard>());
    EXPECT_EQ(cell->viewHolder(), card);
    EXPECT_EQ(card->article(), next->article);
    EXPECT_EQ(card->articleView->article(), next->article);
    EXPECT_EQ(card->titleLabel->attributedText()->string(), "Sun on Sunday");
    EXPECT_EQ(card->imageView->frame().height(), 343);
    // The square article at 343 wide has a 343-point picture instead of 192. The row grows by 343
    // - 192 = 151.
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).height(), first + 343 - 192);  // the picture keeps trunc(343 x 360 / 640)
}

// Cards of rewarded ads, in rows and in a carousel, lay out without a view
// whose constraints disagree (each axis of each view stated once).
TEST_F(FeedPageTest, RewardedCardsLayOutWithoutDisagreeingConstraints) {
    std::vector<std::string> conflicts;
    // Collects the log lines that report disagreeing constraints. The previous sink is put back
    // before the checks.
    auto previous = log::setSink([&](const std::string& line) {
        if (line.find("disagree") != std::string::npos) conflicts.push_back(line);
    });
    // Builds a rewarded ad from JSON: revenue type, reward, creative texts, and a spotlighted
    // product with a price.
    auto rewarded = [](int id, double reward, const char* revenueType, double price) {
        return std::make_shared<VLTAd>(Json{{"id", id},
                                            {"revenue_type", revenueType},
                                            {"landing_reward", reward},
                                            {"creative", {{"title", "Title"}, {"call_to_action", "Install"},
                                                          {"click_url", "https://ads.example/c"}}},
                                            {"product", {{"price", price}, {"is_spotlighted", true}}}},
                                       "unit-1", Clock::WallTime());
    };
    auto carousel = std::make_shared<VLTFeedViewTypeCarousel>();
    carousel->title = "Top offers";
    carousel->ads = {rewarded(1, 500, "cpc", 0), rewarded(2, 5, "cpc", 0)};
    auto ad = std::make_shared<VLTFeedViewTypeAd>();
    ad->ad = rewarded(3, 500, "cpc", 0);
    auto product = std::make_shared<VLTFeedViewTypeCpsAd>();
    product->ad = rewarded(4, 5, "cps", 20000);
    auto model = std::make_shared<ScriptedViewModel>();
    model->rows.sendNext({carousel, ad, product});
    auto page = show(model);
    advance(1.0);
    // The same cells show other ads: their call-to-action takes the new texts' width.
    auto other = std::make_shared<VLTFeedViewTypeAd>();
    other->ad = rewarded(5, 5, "cpc", 0);
    auto otherProduct = std::make_shared<VLTFeedViewTypeCpsAd>();
    otherProduct->ad = rewarded(6, 500, "cps", 30000);
    // The carousel stays, and the ad and product rows get other ads. The same cells must lay out
    // the new texts.
    model->rows.sendNext({carousel, other, otherProduct});
    settle();
    // Scrolling to the end and back lays out every row at least once while the sink is still
    // capturing.
    scrollToEnd(*page);
    scrollTo(*page, 0);
    log::setSink(previous);
    // The streamed message only runs when the check fails, so front() is read only when the vector
    // has something in it.
    EXPECT_TRUE(conflicts.empty()) << conflicts.front();
    auto cell = std::dynamic_pointer_cast<VLTFeedAdViewCell>(page->scrollView()->cellForRow(IndexPath{0, 1}));
    ASSERT_NE(cell, nullptr);
    auto card = std::dynamic_pointer_cast<VLTFeedDefaultAdViewHolder>(cell->viewHolder());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nativeAdView()->ad(), other->ad);
    // The call-to-action must be exactly as wide as its new texts need.
    EXPECT_EQ(card->cta()->frame().width(), card->cta()->intrinsicContentSize().width);
}

TEST(FeedErrorViewCellTest, TheFirstClassStaysAndAssignedContentsReplaceTheDefaults) {
    auto cell = ReusableCell::make<VLTFeedErrorViewCell>("error");
    // The first class assigned to a cell sets its view. The second assignment leaves that same
    // view in place.
    cell->setViewHolderClass(VLTViewClass<VLTFeedErrorView>::of<PlainErrorView>());
    auto first = cell->viewHolder();
    cell->setViewHolderClass(VLTViewClass<VLTFeedErrorView>::of<VLTFeedDefaultErrorView>());
    EXPECT_EQ(cell->viewHolder(), first);
    EXPECT_NE(std::dynamic_pointer_cast<PlainErrorView>(first), nullptr);

    // An error view built from its class with a frame. Its assigned title, description and image
    // replace the defaults.
    auto view = VLTViewClass<VLTFeedErrorView>::of<VLTFeedDefaultErrorView>().create(Rect::make(0, 0, 300, 400));
    auto error = std::static_pointer_cast<VLTFeedDefaultErrorView>(view);
    error->setErrorTitleText("Assigned");
    error->setErrorDescriptionText("Nothing yet");
    auto picture = Image::filled(Color{0, 0, 0, 1}, Size{10, 10});
    error->setErrorImage(picture);
    EXPECT_EQ(error->errorTitleLabel()->text(), "Assigned");
    EXPECT_EQ(error->errorDescriptionLabel()->text(), "Nothing yet");
    EXPECT_EQ(error->errorImageView()->image(), picture);
}
