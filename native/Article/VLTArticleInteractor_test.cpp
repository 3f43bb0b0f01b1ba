// The article interactor on the real core: the launch info it builds, and a
// click through the native provider's presenter that lands in the kit's
// browser with the landing reward manager watching.

#include <velotra/native/Article/VLTArticleInteractor.h>

#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/native/DependencyInjection/VLTNativeProvider.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestWebEngine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

// Test view that journals each click as "click <id>", with "-" when the article has no Id, and
// ignores impressions.
class ClickJournalView : public VLTArticleViewProtocol {
public:
    void handleImpression(const std::shared_ptr<VLTArticle>&) override {}
    void handleClick(const std::shared_ptr<VLTArticle>& article) override {
        journal.push_back("click " + article->Id().value_or("-"));
    }
    std::vector<std::string> journal;
};

// Each test gets a manual clock and a test web engine for every web view. It also gets a key
// window whose root controller is where the kit's browser gets presented.
class ArticleRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt::installManualClock();
        vt::WebEngineTestAccess::setDefaultFactory([] { return std::make_shared<vt::TestWebEngine>(); });
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<ClickJournalView> view = std::make_shared<ClickJournalView>();
};

// Article with id 9, the given source URL and a creative titled "Morning news"; the landing type
// defaults to 3, the in-app type.
std::shared_ptr<VLTArticle> makeArticle(Json source, Json landingType = 3) {
    return std::make_shared<VLTArticle>(Json{{"id", 9},
                                             {"source_url", source},
                                             {"creative", {{"title", "Morning news"}, {"landing_type", landingType}}}});
}

}  // namespace

// A null landing type and types 1, 2 and 8 all open externally, and only 3 stays in the app; the
// URL and article pass through unchanged and no ad is set.
TEST(VLTArticleInteractorTest, OnlyLandingTypeThreeStaysInTheApp) {
    struct Case {
        Json landingType;
        bool external;
    } cases[] = {{nullptr, true}, {1, true}, {2, true}, {3, false}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landingType.dump());
        auto article = makeArticle("https://news.example/a", c.landingType);
        auto info = VLTArticleInteractor::createLaunchInfo("https://news.example/a", article);
        EXPECT_EQ(info->shouldLandingExternalBrowser(), c.external);
        EXPECT_EQ(info->url(), "https://news.example/a");
        EXPECT_EQ(info->article(), article);
        EXPECT_EQ(info->ad(), nullptr);
    }
}

// The click is recorded on the article and its in-app page opens in the kit's
// browser with the landing the manager set.
TEST_F(ArticleRoadTest, AnInAppArticleOpensInTheKitsBrowserWithItsLanding) {
    auto article = makeArticle("https://news.example/a/9");
    // The presenter comes from the kit's native provider, so the click takes the whole path from
    // presenter through interactor to launcher.
    auto presenter = kitNativeProvider()->createArticlePresenter(article, view);
    ASSERT_TRUE(presenter);
    presenter->clicked();
    // Draining the main run loop lets any deferred opening and presentation finish before the
    // checks.
    RunLoop::main().runUntilIdle();

    EXPECT_TRUE(article->isClicked());
    EXPECT_EQ(view->journal, std::vector<std::string>{"click 9"});
    // The kit's browser is expected at the top of a navigation controller presented on the root
    // controller.
    auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    // A title of "Morning news" shows the landing info was built from this article's creative.
    ASSERT_TRUE(screen->landingInfo());
    EXPECT_EQ(screen->landingInfo()->title(), "Morning news");
}

TEST_F(ArticleRoadTest, AnArticleWithoutASourceOpensNothing) {
    // A null source URL makes the presenter log and return before openUrl, so the click is still
    // recorded and journaled but nothing is presented.
    auto article = makeArticle(nullptr);
    auto presenter = kitNativeProvider()->createArticlePresenter(article, view);
    presenter->clicked();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(article->isClicked());
    EXPECT_EQ(view->journal, std::vector<std::string>{"click 9"});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}
