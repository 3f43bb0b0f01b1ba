/*
 * Tests the feed's default cards through their public calls, with no real server or screen. The
 * cases cover the call-to-action's state for each ad reward status on both ad card kinds, late
 * click or reward reports about an ad that has already been replaced, and the product card's price
 * strings. They also cover how the call-to-action view arranges itself, how a cell creates and
 * keeps its holder, and whether a card releases its native ad view. The ad() helper builds ads
 * from JSON, and HostCard is a host subclass used to check construction order and override
 * dispatch.
 */
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTProduct.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultAdViewHolder.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultCpsAdViewHolder.h>
#include <velotra/feed/UI/Cell/VLTFeedAdViewCell.h>
#include <velotra/feed/UI/Component/VLTCallToActionView.h>
#include <velotra/platform/RunLoop/Clock.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;

namespace {

// Every ad gets the id "a1" and the unit "unit-1". Only the revenue type, the landing reward and
// the product vary, and the product defaults to an empty JSON object.
std::shared_ptr<VLTAd> ad(const std::string& revenueType, double landingReward, Json product = Json::object()) {
    Json d = {{"id", "a1"},
              {"revenue_type", revenueType},
              {"landing_reward", landingReward},
              {"creative", {{"title", "Title"}, {"body", "Body"}, {"call_to_action", "Install"}}},
              {"product", product}};
    return std::make_shared<VLTAd>(d, "unit-1", Clock::WallTime());
}

// "-" stands for no icon, so a case can compare the icon with a plain string.
std::string iconName(const VLTCallToActionView& cta) { return cta.icon() ? cta.icon()->name : "-"; }

// A host's card: overrides one state and counts its own construction phase.
class HostCard : public VLTFeedDefaultAdViewHolder {
public:
    using VLTFeedDefaultAdViewHolder::VLTFeedDefaultAdViewHolder;
    // Records whether cta() already exists once the base initialize() returns. The cell test
    // relies on this to show the host's phase runs after the card is built.
    void initialize() override {
        VLTFeedDefaultAdViewHolder::initialize();
        builtWithCta = cta() != nullptr;
    }
    // Replaces the non-rewarded state's text with "Host", so a test can see this override being
    // reached through the cell.
    void renderCTAViewForNonRewardedAd(const std::shared_ptr<VLTAd>&) override { cta()->setCallToActionText("Host"); }
    bool builtWithCta = false;
};

}  // namespace

// Each case renders the same ad into both card kinds, so every expectation must hold for the
// default ad card and the product card alike.
TEST(FeedCardTest, TheCallToActionFollowsTheAdsRewardState) {
    enum Mark { None, Clicked, Rewarded };
    struct Case {
        const char* name;
        const char* revenueType;
        double reward;
        Mark mark;
        const char* icon;
        std::optional<std::string> rewardText;
        std::string text;
    };
    // 1e30 is far beyond the range of int64_t. The expected "+9,223,372,036,854,775,807" is
    // INT64_MAX with digit grouping, which shows the reward is clamped before it is truncated. In
    // the case above it, 1234.7 becomes "+1,234" (truncated, not rounded).
    const double huge = 1e30;
    for (const auto& c : std::vector<Case>{
             {"plain", "cpc", 0, None, "-", std::nullopt, "Install"},
             {"rewarded, truncated and grouped", "cpc", 1234.7, None, "mv_ic_coin", "+1,234", "Install"},
             {"a huge reward is clamped", "cpc", huge, None, "mv_ic_coin", "+9,223,372,036,854,775,807", "Install"},
             {"clicked action ad with a reward: verifying", "cpa", 10, Clicked, "-", std::nullopt, "Verifying"},
             {"clicked non-action ad stays rewarded", "cpc", 10, Clicked, "mv_ic_coin", "+10", "Install"},
             {"participated", "cpc", 10, Rewarded, "trn_ic_checkbox_circle", std::nullopt, "Done"},
             {"participated with no total reward falls through", "cpc", 0, Rewarded, "-", std::nullopt, "Install"},
         }) {
        SCOPED_TRACE(c.name);
        auto a = ad(c.revenueType, c.reward);
        // The clicked or rewarded mark is set before renderAd, because the card reads the ad's
        // state when it renders.
        if (c.mark == Clicked) a->setAsClicked();
        if (c.mark == Rewarded) a->setAsRewarded();
        // The holders are held as the base card type, so renderAd and cta() are reached through
        // virtual dispatch.
        for (const std::shared_ptr<VLTFeedCardViewHolder>& holder : std::vector<std::shared_ptr<VLTFeedCardViewHolder>>{
                 VLTAdViewHolder::create<VLTFeedDefaultAdViewHolder>(Rect::make(0, 0, 375, 300)),
                 VLTAdViewHolder::create<VLTFeedDefaultCpsAdViewHolder>(Rect::make(0, 0, 375, 300))}) {
            holder->renderAd(a);
            EXPECT_EQ(holder->nativeAdView()->ad(), a);
            EXPECT_EQ(iconName(*holder->cta()), c.icon);
            EXPECT_EQ(holder->cta()->rewardText(), c.rewardText);
            EXPECT_EQ(holder->cta()->callToActionText(), c.text);
        }
    }
}

// earlier is replaced by shown before its click is reported. The report must not turn the card to
// "Verifying": it keeps shown's "+5". A reward report about shown itself does change the card, to
// "Done".
TEST(FeedCardTest, ALateReportAboutAnEarlierAdLeavesTheShownOneAlone) {
    auto holder = VLTAdViewHolder::create<VLTFeedDefaultAdViewHolder>(Rect::make(0, 0, 375, 300));
    auto earlier = ad("cpa", 10);
    auto shown = ad("cpc", 5);
    holder->renderAd(earlier);
    holder->renderAd(shown);
    earlier->setAsClicked();
    holder->VLTNativeAdViewDidClickAd(*holder->nativeAdView(), earlier);
    EXPECT_EQ(holder->cta()->rewardText(), "+5");

    shown->setAsRewarded();
    holder->VLTNativeAdViewDidRewardForAd(*holder->nativeAdView(), shown, VLTRewardResult{});
    EXPECT_EQ(holder->cta()->callToActionText(), "Done");
}

// Cases: 20000 against 15000 gives (1 - 0.75) * 100 = 25%. A discounted price of 0 falls back to
// the list price. 0/500 and 100/150 show no discount because the discounted price is not below the
// price. With 1e20 and 1e19, the selling price clamps to the int32 maximum and the list price
// clamps to the int64 maximum.
TEST(FeedCardTest, ProductNumbersShowADiscountOnlyBelowTheListPrice) {
    struct Case {
        double price;
        double discounted;
        std::string selling;
        std::optional<std::string> discount;
        std::optional<std::string> listPrice;
    };
    for (const auto& c : std::vector<Case>{
             {20000, 15000, "15,000", "25%", "20,000"},
             {20000, 0, "20,000", std::nullopt, std::nullopt},
             {0, 0, "0", std::nullopt, std::nullopt},
             {0, 500, "500", std::nullopt, std::nullopt},
             {100, 150, "150", std::nullopt, std::nullopt},
             {1e20, 1e19, "2,147,483,647", "90%", "9,223,372,036,854,775,807"},
         }) {
        SCOPED_TRACE(c.price);
        auto numbers = VLTFeedProductNumbers::of(VLTProduct(Json{{"price", c.price}, {"discounted_price", c.discounted}}));
        EXPECT_EQ(numbers.sellingPrice, c.selling);
        EXPECT_EQ(numbers.discount, c.discount);
        EXPECT_EQ(numbers.listPrice, c.listPrice);
    }
}

// Each case sets an icon, a reward and a text, then checks that exactly one of the four constraint
// lists is active. A reward without an icon still uses the All list. The backdrop is dark only
// when a reward and a text are both set.
TEST(FeedCardTest, TheCallToActionArrangementFollowsWhatIsSet) {
    enum List { TextOnly, IconWithText, IconWithReward, All };
    struct Case {
        bool icon;
        std::optional<std::string> reward;
        std::optional<std::string> text;
        List active;
        bool darkBackdrop;
    };
    for (const auto& c : std::vector<Case>{
             {false, std::nullopt, "Go", TextOnly, false},
             {false, "+5", "Go", All, true},
             {true, std::nullopt, "Go", IconWithText, false},
             {true, "+5", std::nullopt, IconWithReward, false},
             {true, "+5", "Go", All, true},
         }) {
        SCOPED_TRACE(static_cast<int>(c.active));
        auto view = VLTCallToActionView::create(Rect::make(0, 0, 200, 40));
        view->setIcon(c.icon ? std::make_shared<Image>() : nullptr);
        view->setRewardText(c.reward);
        view->setCallToActionText(c.text);
        view->setFrame(Rect{{}, view->intrinsicContentSize()});  // the cards size it by its content
        view->layoutIfNeeded();
        // At least one of the two labels must have been given a non-zero width by the layout.
        EXPECT_GT(view->callToActionLabel()->frame().width() + view->rewardLabel()->frame().width(), 0);
        const VLTCallToActionView::Constraints* lists[] = {&view->constraintsForTextOnly(), &view->constraintsForIconWithText(),
                                                           &view->constraintsForIconWithReward(), &view->constraintsForAll()};
        // Only the first constraint of each list is checked, as the sign of whether that list is
        // active.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lists[i]->front()->isActive(), i == c.active) << i;
        EXPECT_EQ(view->container()->backgroundColor()->alpha > 0, c.darkBackdrop);
    }
}

// setAd before any holder class is set creates nothing. The first setViewHolderClass creates the
// holder and places it in contentView. A later class is ignored and the same holder stays. Each
// setAd then renders into that one holder.
TEST(FeedCardTest, ACellKeepsItsFirstHolderAndRendersEachAdIntoIt) {
    auto cell = ReusableCell::make<VLTFeedAdViewCell>();
    cell->setAd(ad("cpc", 0));  // no holder yet: nothing
    EXPECT_EQ(cell->viewHolder(), nullptr);

    cell->setViewHolderClass(VLTViewClass<VLTAdViewHolder>::of<HostCard>());
    auto holder = std::dynamic_pointer_cast<HostCard>(cell->viewHolder());
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->builtWithCta);  // the host's initialize() ran after the card was built
    cell->setViewHolderClass(VLTViewClass<VLTAdViewHolder>::of<VLTFeedDefaultCpsAdViewHolder>());
    EXPECT_EQ(cell->viewHolder(), holder);
    EXPECT_EQ(holder->superview(), cell->contentView());

    auto first = ad("cpc", 0);
    auto second = ad("cpc", 3);
    cell->setAd(first);
    // The first ad has no reward, so the card takes the non-rewarded path, where HostCard's
    // override writes "Host". The second ad has a reward of 3, so it shows "+3" instead.
    EXPECT_EQ(holder->cta()->callToActionText(), "Host");  // the host's override is reached
    cell->setAd(second);
    EXPECT_EQ(holder->nativeAdView()->ad(), second);
    EXPECT_EQ(holder->cta()->rewardText(), "+3");
}

TEST(FeedCardTest, ACardLetsItsNativeAdViewGo) {
    std::vector<std::weak_ptr<VLTNativeAdView>> natives;
    {
        auto adCard = VLTAdViewHolder::create<VLTFeedDefaultAdViewHolder>(Rect::make(0, 0, 375, 300));
        auto productCard = VLTAdViewHolder::create<VLTFeedDefaultCpsAdViewHolder>(Rect::make(0, 0, 375, 300));
        // The product card lists its native view among its own clickable views. Its destructor
        // empties that list so the native view can still be released, which the loop below checks.
        productCard->renderAd(ad("cps", 0));  // the whole product card is clickable, its native view too
        natives = {adCard->nativeAdView(), productCard->nativeAdView()};
    }
    for (const auto& native : natives) EXPECT_TRUE(native.expired());
}
