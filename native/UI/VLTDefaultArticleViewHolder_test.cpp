// The default article holder: what it renders, the picture's height from the
// creative's proportions, and a subclass's layout and overrides.

#include <velotra/native/UI/VLTDefaultArticleViewHolder.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/native/Article/VLTArticlePresenter.h>
#include <velotra/native/UI/VLTNibRegistry.h>
#include <velotra/testing/ArticleTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

// Wraps a creative in an article with a fixed id, source URL and channel name, so each test only
// varies the creative.
std::shared_ptr<VLTArticle> makeArticle(Json creative) {
    return std::make_shared<VLTArticle>(
        Json{{"id", 3}, {"source_url", "https://news.example/a/3"}, {"channel", {{"name", "Daily"}}},
             {"creative", creative}});
}

// SetUp adds a 320 by 400 holder to the harness root and settles the layout, so each test starts
// with a laid-out holder that is 320 wide.
struct ArticleHolderTest : ::testing::Test, vt::ScreenHarness {
    void SetUp() override {
        root->view()->addSubview(holder);
        settle();
    }
    std::shared_ptr<VLTDefaultArticleViewHolder> holder =
        VLTArticleViewHolder::create<VLTDefaultArticleViewHolder>(Rect::make(0, 0, 320, 400));
};

}  // namespace

// Checks both the picture height for a view width and the ratio behind it, including the fallback
// to VLTMediaViewAspectRatio.
TEST(VLTDefaultArticleViewHolderTest, ThePictureHeightFollowsTheCreativeOrTheMediaRatio) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The fallback height at 320 wide, truncated in the same way as the computed heights.
    const double media = std::trunc(320 * VLTMediaViewAspectRatio);
    struct Case {
        double viewWidth, width, height, expected;
    } cases[] = {
        {320, 640, 360, 180},
        {320, 300, 100, 106},  // truncated, not rounded
        {0, 640, 360, 0},
        {320, 0, 360, media},  // no width
        {320, 0, 0, media},
        {320, 640, inf, media},
        {320, 640, std::nan(""), media},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(VLTDefaultArticleViewHolder::imageHeight(c.viewWidth, c.width, c.height), c.expected);
    }
    // The ratio the layout keeps at any width.
    EXPECT_EQ(VLTDefaultArticleViewHolder::imageRatio(640, 360), 0.5625);
    // A zero width, or a height that is infinite, NaN or negative, all give the media view's
    // ratio.
    for (const auto& [width, height] : {std::pair{0.0, 360.0}, {640.0, inf}, {640.0, std::nan("")}, {640.0, -1.0}})
        EXPECT_EQ(VLTDefaultArticleViewHolder::imageRatio(width, height), VLTMediaViewAspectRatio) << width << "x" << height;
}

TEST_F(ArticleHolderTest, RendersTheArticleAndItsClickableViews) {
    EXPECT_EQ(holder->imageView->frame().size.width, 320);
    auto article = makeArticle({{"title", "Rain tomorrow"}, {"width", 640}, {"height", 360}});
    holder->renderArticle(article);
    settle();
    EXPECT_EQ(holder->article(), article);
    // The constraint keeps height / width of the creative: 360 / 640 = 0.5625, which is 180 at 320
    // wide.
    EXPECT_EQ(holder->imageViewHeightConstraint->multiplier(), 360.0 / 640);
    EXPECT_EQ(holder->imageView->frame().size.height, 180);
    ASSERT_TRUE(holder->titleLabel->attributedText());
    EXPECT_EQ(holder->titleLabel->attributedText()->string(), "Rain tomorrow");
    // The title is set as attributed text with line spacing 5 at its first character.
    EXPECT_EQ(holder->titleLabel->attributedText()->attributesAt(0).at(attribute::kLineSpacing),
              AttributeValue(5.0));
    EXPECT_EQ(holder->channelLabel->text(), "Daily");
    EXPECT_FALSE(holder->timeLabel->text().value_or("").empty());
    EXPECT_EQ(holder->articleView->article(), article);
    // Only the picture and the title take taps, in that order; the channel and time labels do not.
    EXPECT_EQ(holder->articleView->clickableViews(),
              (std::vector<std::shared_ptr<View>>{holder->imageView, holder->titleLabel}));
    EXPECT_EQ(holder->articleView->delegate(), nullptr);
    EXPECT_EQ(holder->articleView->frame(), holder->bounds()) << "pinned to the holder's edges";

    // A creative with no title and zero width, rendered without settling first.
    holder->renderArticle(makeArticle({{"width", 0}}));
    EXPECT_FALSE(holder->titleLabel->attributedText()) << "a title-less article clears the title";
    settle();
    // The zero width sends the height to the media ratio after layout.
    EXPECT_EQ(holder->imageView->frame().size.height, std::trunc(320 * VLTMediaViewAspectRatio));
}

// After a render with no article, nothing of the earlier one acts: a tap on
// its picture or the card records no click and opens nothing, and no impression
// is counted once the card has been on screen.
TEST_F(ArticleHolderTest, ARenderWithNoArticleClearsTheEarlierArticle) {
    std::vector<std::string> journal;
    // Presenters built for the article view use a fake interactor that writes each call into
    // journal, so any impression, click or open shows up there.
    auto interactor = std::make_shared<vt::FakeArticleInteractor>(journal);
    vt::VLTArticleViewTestAccess::setPresenterMaker(
        *holder->articleView,
        [&](const std::shared_ptr<VLTArticle>& article, const std::shared_ptr<VLTArticleViewProtocol>& view) {
            return VLTArticlePresenter::create(article, view, interactor);
        });
    auto old = makeArticle({{"title", "Rain tomorrow"}, {"width", 640}, {"height", 360}});
    holder->renderArticle(old);
    // Rendering null straight after the real article must undo the earlier render before any time
    // passes.
    holder->renderArticle(nullptr);
    settle();
    // 1.5 seconds on screen is long enough for the impression to be recorded once the article is
    // shown again below.
    advance(1.5);
    // tap returns false because the cleared views no longer have a recognizer to take the tap.
    EXPECT_FALSE(tap(holder->imageView));
    EXPECT_FALSE(tap(holder->articleView));
    // Gives any deferred click handling time to run before the journal is checked.
    advance(0.3);
    EXPECT_EQ(journal, std::vector<std::string>{});
    EXPECT_TRUE(holder->articleView->clickableViews().empty());
    EXPECT_EQ(holder->article(), nullptr);
    EXPECT_EQ(holder->articleView->article(), nullptr);
    EXPECT_FALSE(holder->titleLabel->attributedText());
    EXPECT_EQ(holder->channelLabel->text(), std::nullopt);
    EXPECT_FALSE(old->isImpressed());

    holder->renderArticle(old);  // shown again, it acts again
    advance(1.5);
    ASSERT_TRUE(tap(holder->titleLabel));
    // Impression comes first, then the click, then the open of the article's source URL.
    EXPECT_EQ(journal, (std::vector<std::string>{"recordImpression", "recordClick", "open https://news.example/a/3"}));
}

namespace {
// A host's article card: its own layout name, padding and corner radius.
struct HostArticleHolder : VLTDefaultArticleViewHolder {
    using VLTDefaultArticleViewHolder::VLTDefaultArticleViewHolder;
    std::string nibName() const override { return "HostArticleHolder"; }
    double detailViewPadding() const override { return 12; }
    double mediaViewCornerRadius() const override { return 8; }
};
}  // namespace

TEST_F(ArticleHolderTest, ASubclassLoadsItsOwnLayoutAndItsOverridesApply) {
    int built = 0;
    // The host's layout name builds the default layout and counts how many times it is built.
    VLTNibRegistry::registerNib("HostArticleHolder", [&](View& owner) {
        ++built;
        return VLTNibRegistry::load("VLTDefaultArticleViewHolder", owner);
    });
    auto host = VLTArticleViewHolder::create<HostArticleHolder>(Rect::make(0, 0, 320, 300));
    // Creating the holder loads its named layout once.
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(host->articleView);
    // An empty creative is enough; the overrides come from the subclass, not from the article.
    host->renderArticle(makeArticle(Json::object()));
    // Both the left and right detail padding take the subclass's value of 12.
    EXPECT_EQ(host->detailViewPaddingLeft->constant(), 12);
    EXPECT_EQ(host->detailViewPaddingRight->constant(), 12);
    EXPECT_EQ(host->imageView->layer()->cornerRadius, 8);
}

// A holder rendered before it has a width (a new table cell) still gets the
// creative's proportions once it is laid out, and measures the height its
// layout takes at a width.
TEST_F(ArticleHolderTest, ThePictureFollowsTheWidthGivenAfterRenderingAndTheHeightFitsTheLayout) {
    // Made without a frame, so the holder starts with zero width, like a new table cell.
    auto late = VLTArticleViewHolder::create<VLTDefaultArticleViewHolder>();
    late->renderArticle(makeArticle({{"title", "Rain tomorrow"}, {"width", 640}, {"height", 360}}));
    EXPECT_EQ(late->imageView->frame().size.width, 0);  // no width yet
    // Measures at 320 wide before the holder is in any view hierarchy.
    const double fitted = late->sizeThatFits(Size{320, 0}).height;

    // The fixture's holder is taken off the root view so that only the late holder is laid out
    // there.
    holder->removeFromSuperview();
    root->view()->addSubview(late);
    late->setFrame(Rect::make(0, 0, 320, fitted));
    settle();
    // At 320 wide, the 640 by 360 creative gives a 180-high picture at the top.
    EXPECT_EQ(late->imageView->frame(), Rect::make(0, 0, 320, 180));
    // The measured height ends 10 below the title's bottom edge.
    EXPECT_EQ(fitted, late->titleLabel->frame().maxY() + 10);
}
