// The default ad holder: the call-to-action's state and the host's style,
// the layout switches for body and icon, a subclass's overrides, and a late
// report about an ad the holder no longer shows.

#include <velotra/native/UI/VLTDefaultAdViewHolder.h>

#include <velotra/core/Models/VLTAd.h>
#include <velotra/native/Ad/VLTNativeAdPresenter.h>
#include <velotra/native/UI/VLTNibRegistry.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/NativeAdTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <limits>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

const Json kHolderLandedEvent = Json::array({{{"event_type", "landed"}, {"reward", {{"amount", 5}, {"status", "receivable"}}}}});

std::shared_ptr<VLTAd> makeHolderAd(Json fields) {
    Json d = {{"id", 1}, {"creative", {{"type", "NATIVE"}, {"call_to_action", "Install"}}}};
    d.update(fields);
    return std::make_shared<VLTAd>(d, "unit", Clock::WallTime{});
}

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

struct HolderTest : ::testing::Test, vt::ScreenHarness {
    void SetUp() override { vt::installFakeDevice(); }

    // The holder on screen, its ad view's presenters on a fake interactor
    // that writes what it is asked into `journal`.
    std::shared_ptr<vt::FakeNativeAdInteractor> showOnFakeInteractor(std::vector<std::string>& journal) {
        auto interactor = std::make_shared<vt::FakeNativeAdInteractor>(journal);
        vt::VLTNativeAdViewTestAccess::setPresenterMaker(
            *holder->adView, [interactor](const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTNativeAdViewProtocol>& view) {
                return VLTNativeAdPresenter::create(ad, view, interactor);
            });
        root->view()->addSubview(holder);
        settle();
        return interactor;
    }

    std::shared_ptr<VLTDefaultAdViewHolder> holder = VLTAdViewHolder::create<VLTDefaultAdViewHolder>(Rect::make(0, 0, 320, 300));
};

}  // namespace

TEST_F(HolderTest, TheCallToActionFollowsTheRewardStateAndTheHostsStyle) {
    enum Style { None, Full, NoDisabled };
    struct Case {
        const char* name;
        Json fields;
        bool clicked;
        bool rewarded;
        Style style;
        const char* text;
        const char* icon;  // image name, "" for none
        double iconWidth;
        Color background;
        std::optional<Color> textColor;
    };
    const Json action = {{"revenue_type", "cpi"}, {"action_reward", 50}};
    const Color pink = VLTDefaultAdViewHolder::defaultCtaColor();
    const Case cases[] = {
        {"non-rewarded", Json::object(), false, false, None, "Install", "", 0, pink, std::nullopt},
        {"rewarded", {{"landing_reward", 1234.9}}, false, false, None, "+1,234 Install", "point_ico", 16, pink, std::nullopt},
        {"rewarded styled", {{"landing_reward", 3}}, false, false, Full, "+3 Install", "enabled", 16, kRed, kGreen},
        {"verifying", action, true, false, None, "Verifying", "", 0, pink, std::nullopt},
        {"verifying styled", action, true, false, Full, "Verifying", "enabled", 0, kRed, kGreen},
        {"participated", action, true, true, None, "Done", "participated_ico", 16, pink, std::nullopt},
        {"participated styled", action, true, true, Full, "Done", "disabled", 16, kBlue, kBlue},
        {"participated, no disabled side", action, true, true, NoDisabled, "Done", "participated_ico", 16, pink, std::nullopt},
        {"nothing to pay, rewarded", Json::object(), false, true, None, "Install", "", 0, pink, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto styled = VLTAdViewHolder::create<VLTDefaultAdViewHolder>();
        auto enabledIcon = Image::filled(kRed, Size{16, 16});
        enabledIcon->name = "enabled";
        auto disabledIcon = Image::filled(kBlue, Size{16, 16});
        disabledIcon->name = "disabled";
        if (c.style == Full) {
            styled->ctaViewIcon = std::make_shared<VLTImageStateValue>(enabledIcon, disabledIcon);
            styled->ctaViewBackgroundColor = std::make_shared<VLTColorStateValue>(kRed, kBlue);
            styled->ctaViewTextColor = std::make_shared<VLTColorStateValue>(kGreen, kBlue);
        } else if (c.style == NoDisabled) {
            styled->ctaViewBackgroundColor = std::make_shared<VLTColorStateValue>(kRed, std::nullopt);
        }
        auto ad = makeHolderAd(c.fields);
        if (c.clicked) ad->setAsClicked();
        if (c.rewarded) ad->setAsRewarded();
        styled->renderAd(ad);
        styled->setFrame(Rect::make(0, 0, 320, 300));
        styled->layoutIfNeeded();
        EXPECT_EQ(styled->ctaButtonTextLabel->text(), c.text);
        const auto& image = styled->rewardIcon->image();
        EXPECT_EQ(image ? image->name : "", c.icon);
        EXPECT_EQ(styled->rewardIcon->isHidden(), c.iconWidth == 0);
        EXPECT_EQ(styled->rewardIcon->frame().width(), c.iconWidth);
        EXPECT_EQ(styled->ctaButtonTextLabel->frame().minX(), c.iconWidth > 0 ? 8 + 16 + 4 : 4);
        EXPECT_EQ(styled->rewardIconLeading->constant(), 8) << "hiding the icon touches no constant";
        EXPECT_EQ(styled->ctaButtonView->backgroundColor(), c.background);
        if (c.textColor) {
            EXPECT_EQ(styled->ctaButtonTextLabel->textColor(), *c.textColor);
        }
    }
}

TEST_F(HolderTest, BodyAndIconOpenOrCollapseTheirSpace) {
    struct Case {
        Json creative;
        double ctaTop;
        double iconHeight;
    } cases[] = {
        {{{"description", "Two\nlines"}, {"icon_url", "https://cdn.example/i.png"}}, 10, 30},
        {{{"icon_url", "https://cdn.example/i.png"}}, -10, 30},
        {{{"description", "Body"}}, 10, 0},
    };
    for (const auto& c : cases) {
        Json creative = {{"type", "NATIVE"}, {"title", "Title"}};
        creative.update(c.creative);
        holder->renderAd(makeHolderAd({{"creative", creative}}));
        EXPECT_EQ(holder->ctaButtonTopMargin->constant(), c.ctaTop);
        EXPECT_EQ(holder->iconImageViewHeight->constant(), c.iconHeight);
        EXPECT_EQ(holder->titleLabel->text(), "Title");
        if (c.creative.contains("description")) {
            ASSERT_TRUE(holder->descriptionLabel->attributedText());
            EXPECT_EQ(holder->descriptionLabel->attributedText()->attributesAt(0).at(attribute::kLineSpacing),
                      AttributeValue(5.0));
        }
    }
    EXPECT_EQ(holder->adView->clickableViews(),
              (std::vector<std::shared_ptr<View>>{holder->ctaButtonView, holder->titleLabel, holder->descriptionLabel,
                                                  holder->iconImageView, holder->mediaView}));
    EXPECT_EQ(holder->adView->mediaView(), holder->mediaView);
    EXPECT_EQ(holder->adView->delegate().get(), static_cast<VLTNativeAdViewDelegate*>(holder.get()));
}

namespace {
// A host's holder: its own layout name, padding and corner radius.
struct HostHolder : VLTDefaultAdViewHolder {
    using VLTDefaultAdViewHolder::VLTDefaultAdViewHolder;
    std::string nibName() const override { return "HostHolder"; }
    double detailViewPadding() const override { return 12; }
    double mediaViewCornerRadius() const override { return 8; }
};
}  // namespace

// The layout is loaded after construction, so the subclass's name is the one asked for.
TEST_F(HolderTest, ASubclassLoadsItsOwnLayoutAndItsOverridesApply) {
    std::vector<std::string> built;
    VLTNibRegistry::registerNib("HostHolder", [&](View& owner) {
        built.push_back(owner.className());
        auto defaults = VLTNibRegistry::load("VLTDefaultAdViewHolder", owner);
        return defaults;
    });
    auto host = VLTAdViewHolder::create<HostHolder>(Rect::make(0, 0, 320, 300));
    EXPECT_EQ(built, std::vector<std::string>{"VLTDefaultAdViewHolder"});
    ASSERT_TRUE(host->adView);
    host->renderAd(makeHolderAd(Json::object()));
    EXPECT_EQ(host->detailViewPaddingLeft->constant(), 12);
    EXPECT_EQ(host->detailViewPaddingRight->constant(), 12);
    EXPECT_EQ(host->mediaView->layer()->cornerRadius, 8);
}

// A landing reward that arrives after the holder shows another ad tells the
// host about the old ad and leaves the new ad's call-to-action alone.
TEST_F(HolderTest, ALateRewardDoesNotRedrawTheNewAd) {
    std::vector<std::string> journal;
    auto interactor = showOnFakeInteractor(journal);
    auto old = makeHolderAd({{"events", kHolderLandedEvent}});
    old->creative()->setEncodedClickUrl("https://shop.example/c");
    holder->renderAd(old);
    EXPECT_EQ(holder->ctaButtonTextLabel->text(), "+5 Install");
    tap(holder->ctaButtonView);
    ASSERT_TRUE(interactor->landingDone);

    auto fresh = makeHolderAd({{"id", 2}, {"landing_reward", 7}});
    holder->renderAd(fresh);
    EXPECT_EQ(holder->ctaButtonTextLabel->text(), "+7 Install");
    fresh->setAsRewarded();  // a redraw would now show it as participated
    interactor->landingDone(0);
    EXPECT_EQ(holder->ctaButtonTextLabel->text(), "+7 Install");
    interactor->release();
}

// Rewards beyond the integer range show the largest amount; a reward that is
// no number or not above 0 shows the plain call-to-action.
TEST_F(HolderTest, AHugeOrInvalidRewardKeepsTheCallToActionReadable) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double reward;
        const char* text;
    } cases[] = {
        {1e19, "+9,223,372,036,854,775,807 Install"},
        {1e308, "+9,223,372,036,854,775,807 Install"},
        {inf, "+9,223,372,036,854,775,807 Install"},
        {std::numeric_limits<double>::quiet_NaN(), "Install"},
        {-1, "Install"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reward);
        holder->renderAd(makeHolderAd({{"landing_reward", c.reward}}));
        EXPECT_EQ(holder->ctaButtonTextLabel->text(), c.text);
    }
}

// After a render with no ad, nothing of the earlier ad acts: a tap on the
// call-to-action records no click and opens nothing, and no impression is
// counted once the holder has been on screen.
TEST_F(HolderTest, ARenderWithNoAdClearsTheEarlierAd) {
    std::vector<std::string> journal;
    auto interactor = showOnFakeInteractor(journal);
    auto old = makeHolderAd({{"landing_reward", 5}, {"creative", {{"type", "NATIVE"}, {"title", "Old"}, {"call_to_action", "Install"}}}});
    old->creative()->setEncodedClickUrl("https://shop.example/c");
    holder->renderAd(old);
    holder->renderAd(nullptr);
    advance(0.3);
    tap(holder->ctaButtonView);
    tap(holder->mediaView);
    advance(0.3);
    EXPECT_EQ(journal, std::vector<std::string>{});
    EXPECT_EQ(holder->ad(), nullptr);
    EXPECT_EQ(holder->adView->ad(), nullptr);
    EXPECT_EQ(holder->titleLabel->text(), std::nullopt);
    EXPECT_EQ(holder->ctaButtonTextLabel->text(), std::nullopt);
    EXPECT_FALSE(old->isImpressed());
    interactor->release();
}

namespace {
// How a host listens to the card without taking its ad view's delegate (the
// card is that delegate): a subclass overrides the messages and calls the
// card's own first.
struct ListeningCard : VLTDefaultAdViewHolder {
    using VLTDefaultAdViewHolder::VLTDefaultAdViewHolder;
    void VLTNativeAdViewDidClickAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) override {
        VLTDefaultAdViewHolder::VLTNativeAdViewDidClickAd(view, ad);
        heard.push_back("click");
    }
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad,
                                       VLTRewardResult result) override {
        VLTDefaultAdViewHolder::VLTNativeAdViewDidRewardForAd(view, ad, result);
        heard.push_back("reward " + std::to_string(static_cast<int>(result)));
    }
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) override {
        VLTDefaultAdViewHolder::VLTNativeAdViewDidParticipateAd(view, ad);
        heard.push_back("participated");
    }
    std::vector<std::string> heard;
};
}  // namespace

// The host hears the click and the reward, and the card still redraws from
// them: after the reward it no longer offers it ("Install", not "+5 Install",
// which a host delegate set on adView would leave, the card hearing nothing).
TEST_F(HolderTest, ASubclassHearsTheMessagesAndTheCardStillRedraws) {
    auto card = VLTAdViewHolder::create<ListeningCard>(Rect::make(0, 0, 320, 300));
    holder = card;
    std::vector<std::string> journal;
    auto interactor = showOnFakeInteractor(journal);
    auto ad = makeHolderAd({{"events", kHolderLandedEvent}});
    ad->creative()->setEncodedClickUrl("https://shop.example/c");
    card->renderAd(ad);
    EXPECT_EQ(card->ctaButtonTextLabel->text(), "+5 Install");
    tap(card->ctaButtonView);
    ASSERT_TRUE(interactor->landingDone);
    ad->events().front()->reward()->setStatus(MivoRewardStatusAlreadyReceived);  // as a grant marks it
    interactor->landingDone(0);
    settle();
    EXPECT_EQ(card->heard, (std::vector<std::string>{"click", "reward 0", "participated"}));
    EXPECT_EQ(card->ctaButtonTextLabel->text(), "Install");
    interactor->release();
}
