// The article view in a window (the screen harness): the click road with
// usable and unusable source URLs, impression registration and one
// impression per article object.

#include <velotra/native/Article/VLTArticleView.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/native/Article/VLTArticlePresenter.h>
#include <velotra/testing/ArticleTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

using Journal = std::vector<std::string>;

// Writes the host's delegate calls into the shared journal, naming the article by its id, or "-"
// when it has none, so host reports and interactor entries can be checked in one ordered list.
class ArticleHostRecorder : public VLTArticleViewDelegate {
public:
    explicit ArticleHostRecorder(Journal& journal) : journal_(journal) {}
    void VLTArticleViewDidImpressArticle(VLTArticleView&, const std::shared_ptr<VLTArticle>& a) override {
        journal_.push_back("host.impress " + a->Id().value_or("-"));
    }
    void VLTArticleViewDidClickArticle(VLTArticleView&, const std::shared_ptr<VLTArticle>& a) override {
        journal_.push_back("host.click " + a->Id().value_or("-"));
    }

private:
    Journal& journal_;
};

// An article with the given id and source URL; the URL is Json so a case can pass null, an empty
// string or text without a scheme.
std::shared_ptr<VLTArticle> makeArticle(const char* id, Json sourceUrl = "https://news.example/a") {
    return std::make_shared<VLTArticle>(Json{{"id", id}, {"source_url", sourceUrl}});
}

struct ArticleViewTest : ::testing::Test, vt::ScreenHarness {
    // Both views get a presenter maker that builds a real VLTArticlePresenter on the one fake
    // interactor, plus the recorder as delegate, so interactor and host write into the same
    // journal; only articleView is put in the window here, and otherView joins later in the
    // impression test.
    void SetUp() override {
        for (auto& view : {articleView, otherView}) {
            vt::VLTArticleViewTestAccess::setPresenterMaker(
                *view, [this](const std::shared_ptr<VLTArticle>& article,
                              const std::shared_ptr<VLTArticleViewProtocol>& v) {
                    return VLTArticlePresenter::create(article, v, interactor);
                });
            view->setDelegate(host);
        }
        articleView->addSubview(button);
        root->view()->addSubview(articleView);
        settle();
    }

    Journal journal;
    std::shared_ptr<vt::FakeArticleInteractor> interactor = std::make_shared<vt::FakeArticleInteractor>(journal);
    std::shared_ptr<ArticleHostRecorder> host = std::make_shared<ArticleHostRecorder>(journal);
    std::shared_ptr<VLTArticleView> articleView = VLTArticleView::create(Rect::make(0, 100, 300, 120));
    std::shared_ptr<VLTArticleView> otherView = VLTArticleView::create(Rect::make(0, 300, 300, 120));
    std::shared_ptr<View> button = std::make_shared<View>(Rect::make(10, 10, 100, 40));
};

}  // namespace

// A click is always recorded and reported; only a usable source URL is opened.
TEST_F(ArticleViewTest, AClickIsReportedAndOnlyAUsableSourceIsOpened) {
    struct Case {
        Json source;
        const char* opened;  // nullptr: nothing opened
    } cases[] = {
        {"https://news.example/a/1", "open https://news.example/a/1"},
        {"https://news.example/a?q=a b", "open https://news.example/a?q=a%20b"},
        {nullptr, nullptr},
        {"", nullptr},
        {"no scheme here", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.dump());
        // Each case starts with an empty journal, so only this tap's entries are compared.
        journal.clear();
        articleView->setArticle(makeArticle("7", c.source));
        articleView->setClickableViews({button});
        articleView->setClickableViews({button});  // set again: still one recognizer
        tap(button);
        // Recording, then the host report, then any open: the same order for every case.
        Journal expected = {"recordClick", "host.click 7"};
        if (c.opened) expected.push_back(c.opened);
        EXPECT_EQ(journal, expected);
    }
    // Checked once after all cases: five setArticle calls and ten setClickableViews calls still
    // left one recognizer on the button.
    EXPECT_EQ(button->gestureRecognizers().size(), 1u);
}

TEST_F(ArticleViewTest, TheViewIsTrackedInAWindowAndAnArticleImpressesOnce) {
    auto& tracker = MivoImpressionTracker::sharedInstance();
    // Registration follows the window, not the article: the view is tracked as soon as SetUp puts
    // it in the root view.
    EXPECT_TRUE(tracker.isRegistered(articleView.get()));
    advance(0.1);
    EXPECT_TRUE(journal.empty()) << "no article: not tracked";

    auto article = makeArticle("8");
    articleView->setArticle(article);
    // The same article object goes to both views, both are then in the window, and still the
    // journal holds a single impression.
    otherView->setArticle(article);
    root->view()->addSubview(otherView);
    advance(0.1);
    EXPECT_EQ(journal, (Journal{"recordImpression", "host.impress 8"})) << "the same article in two views";

    articleView->removeFromSuperview();
    // Leaving the window unregisters only that view.
    EXPECT_FALSE(tracker.isRegistered(articleView.get()));
    EXPECT_TRUE(tracker.isRegistered(otherView.get()));
}
