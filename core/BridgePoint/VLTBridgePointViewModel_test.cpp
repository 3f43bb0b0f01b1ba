/*
 * These tests drive the view model through a manual point repository whose replies are sent by
 * hand. Every published state is recorded, then the tests check the icon row by identity against
 * the config's images, and the description text. Cases cover the remainder arithmetic for negative
 * and 64-bit balances, goals outside the allowed range, a failure of either request, template text
 * containing percent signs, the defaults from resources, and loading without a use case.
 */
#include <velotra/core/BridgePoint/VLTBridgePointViewModel.h>

#include <velotra/core/Lib/Point/MivoPointUseCase.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/testing/PointTestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace velotra;
using namespace velotra::platform;

namespace {

using velotra::testing::ManualPointRepository;

// The goal is built from JSON with a 64-bit value, so the out-of-range goals can be fed in.
MivoPointAppConfig goalOf(std::int64_t minRedeemAmount) {
    return MivoPointAppConfig(Json{{"min_redeem_amount", minRedeemAmount}});
}

// This tallies icons by pointer identity. "other" counts images that match none of the config's,
// and coinLast checks that the currency icon ends the row.
struct Counts {
    std::size_t lit = 0, plain = 0, coin = 0, other = 0;
    bool coinLast = false;
    friend bool operator==(const Counts&, const Counts&) = default;
};

struct PointsFixture : ::testing::Test {
    std::shared_ptr<ManualPointRepository> points = std::make_shared<ManualPointRepository>();
    // Four distinct images, so pointer comparison can tell lit, plain and coin icons apart. The
    // template has one integer placeholder.
    std::shared_ptr<VLTBridgePointConfig> config = [] {
        auto c = std::make_shared<VLTBridgePointConfig>();
        c->descriptionText = "Need %d more";
        c->rewardIcon = Image::filled(Color{0.5, 0.5, 0.5, 1}, Size{24, 24});
        c->highlightedRewardIcon = Image::filled(Color{1, 0, 0, 1}, Size{24, 24});
        c->appCurrencyIcon = Image::filled(Color{1, 1, 0, 1}, Size{24, 24});
        return c;
    }();
    std::vector<VLTBridgePointViewState> published;
    ScopedDisposable subscription;

    // The subscription is made before load() because the stream has no replay. Assigning
    // subscription drops the previous one.
    std::shared_ptr<VLTBridgePointViewModel> makeViewModel() {
        auto vm = std::make_shared<VLTBridgePointViewModel>(config, std::make_shared<MivoPointUseCase>(points));
        subscription = vm->state().subscribe([this](const VLTBridgePointViewState& s) { published.push_back(s); });
        return vm;
    }
    // A view model on fresh replies, loading, with nothing published before it.
    std::shared_ptr<VLTBridgePointViewModel> loadAfresh() {
        // A fresh repository and an empty log per case keep one case's replies from reaching the
        // next.
        points = std::make_shared<ManualPointRepository>();
        published.clear();
        auto vm = makeViewModel();
        vm->load();
        return vm;
    }
    Counts count(const VLTBridgePointViewState& s) const {
        Counts c;
        for (const auto& icon : s.rewardIcons) {
            // Pointer comparison works because makeRewardIcons() copies the shared_ptrs held in
            // the state, which came from this config.
            if (icon == config->highlightedRewardIcon) ++c.lit;
            else if (icon == config->rewardIcon) ++c.plain;
            else if (icon == config->appCurrencyIcon) ++c.coin;
            else ++c.other;
        }
        c.coinLast = !s.rewardIcons.empty() && s.rewardIcons.back() == config->appCurrencyIcon;
        return c;
    }
};

}  // namespace

TEST_F(PointsFixture, BalanceAndGoalGiveLitPlainAndCoinIconsAndThePointsStillNeeded) {
    struct Case {
        std::int64_t balance;
        std::int64_t goal;
        Counts icons;
        const char* text;
    };
    // Example: INT32_MIN % 10000 is −3648, so 10000 − (−3648) = 13648 are needed. INT64_MIN % 10
    // is −8, so 18 are needed.
    const Case cases[] = {
        {1234, 1000, {234, 765, 1, 0, true}, "Need 766 more"},
        {3, 10, {3, 6, 1, 0, true}, "Need 7 more"},
        {20, 10, {0, 9, 1, 0, true}, "Need 10 more"},
        {9, 10, {9, 0, 1, 0, true}, "Need 1 more"},
        {0, 1, {0, 0, 1, 0, true}, "Need 1 more"},
        // A negative balance: the goal's icons, none lit; the remainder keeps
        // the balance's sign in the points still needed.
        {-3, 10, {0, 9, 1, 0, true}, "Need 13 more"},
        {10000, 10000, {0, 9999, 1, 0, true}, "Need 10000 more"},
        {INT32_MIN, 10000, {0, 9999, 1, 0, true}, "Need 13648 more"},
        // Balances past 32 bits are not cut short.
        {3'000'000'123, 1000, {123, 876, 1, 0, true}, "Need 877 more"},
        {INT64_MIN, 10, {0, 9, 1, 0, true}, "Need 18 more"},
        // Failure state: ten icons, none lit, the template as it is.
        {5, 0, {0, 9, 1, 0, true}, "Need %d more"},
        {5, -10, {0, 9, 1, 0, true}, "Need %d more"},
        {5, 10001, {0, 9, 1, 0, true}, "Need %d more"},
        {5, INT32_MAX, {0, 9, 1, 0, true}, "Need %d more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " of " + std::to_string(c.goal));
        auto vm = loadAfresh();
        ASSERT_EQ(published.size(), 1u);
        EXPECT_FALSE(published[0].isLoaded);
        // The balance is sent first and the config last, to check that nothing is published until
        // both have arrived.
        points->balance.sendValue(c.balance);
        EXPECT_EQ(published.size(), 1u);  // waits for both replies
        points->config.sendValue(goalOf(c.goal));
        ASSERT_EQ(published.size(), 2u);
        const auto& s = published[1];
        EXPECT_TRUE(s.isLoaded);
        EXPECT_EQ(count(s), c.icons);
        EXPECT_EQ(s.descriptionText, c.text);
        EXPECT_EQ(vm->currentState().descriptionText, c.text);
    }
}

TEST_F(PointsFixture, EitherRequestFailingShowsTheFailureState) {
    // Both orders are covered: the failing reply arrives after the other one has already
    // succeeded.
    for (bool balanceFails : {true, false}) {
        SCOPED_TRACE(balanceFails ? "balance fails" : "configuration fails");
        auto vm = loadAfresh();
        Error error("test", 500, "server error");
        if (balanceFails) {
            points->config.sendValue(goalOf(10));
            points->balance.fail(error);
        } else {
            points->config.fail(error);
            points->balance.sendValue(3);
        }
        ASSERT_EQ(published.size(), 2u);
        EXPECT_TRUE(published[1].isLoaded);
        EXPECT_EQ(count(published[1]), (Counts{0, 9, 1, 0, true}));
        EXPECT_EQ(published[1].descriptionText, "Need %d more");
    }
}

TEST_F(PointsFixture, HostTemplateIsTextNotAFormat) {
    // Only the first integer placeholder is filled: %% becomes %, and %s, %d and %n stay as
    // literal text.
    config->descriptionText = "%s: only %i left, 100%% sure %d %n";
    auto vm = makeViewModel();
    vm->load();
    points->balance.sendValue(3);
    points->config.sendValue(goalOf(10));
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].descriptionText, "%s: only 7 left, 100% sure %d %n");
}

TEST(VLTBridgePointViewModelTest, DefaultsComeFromTheResourcesAndTheHostOverridesOnlyWhatItSets) {
    VLTBridgePointViewModel plain;
    const auto& d = plain.currentState();
    EXPECT_FALSE(d.isLoaded);
    EXPECT_EQ(d.titleText, MivoResource::localizedString("mv_bridge_point_dialog_title"));
    EXPECT_EQ(d.descriptionText, MivoResource::localizedString("mv_bridge_point_dialog_description"));
    EXPECT_EQ(plain.descriptionTemplate(), d.descriptionText);
    ASSERT_TRUE(d.contentImage && d.rewardIcon && d.highlightedRewardIcon && d.appCurrencyIcon);
    EXPECT_EQ(d.highlightedRewardIcon->name, "vlt_enabled_gift_icon");

    auto config = std::make_shared<VLTBridgePointConfig>();
    config->titleText = "Points";
    config->topImage = Image::filled(Color{0, 0, 1, 1}, Size{100, 50});
    // A null use case is enough here: only the constructor's merging of the config is under test.
    VLTBridgePointViewModel hosted(config, nullptr);
    EXPECT_EQ(hosted.currentState().titleText, "Points");
    EXPECT_EQ(hosted.currentState().contentImage, config->topImage);
    EXPECT_EQ(hosted.currentState().descriptionText, d.descriptionText);
    EXPECT_EQ(hosted.currentState().rewardIcon->name, "vlt_disabled_gift_icon");
}

TEST(VLTBridgePointViewModelTest, WithoutAUseCaseLoadsIntoTheFailureState) {
    auto vm = std::make_shared<VLTBridgePointViewModel>(nullptr, nullptr);
    std::vector<bool> loaded;
    ScopedDisposable sub = vm->state().subscribe([&](const VLTBridgePointViewState& s) { loaded.push_back(s.isLoaded); });
    vm->load();
    // Without a use case, load() still publishes exactly a loading state and then the failure
    // state.
    EXPECT_EQ(loaded, (std::vector<bool>{false, true}));
    EXPECT_EQ(vm->currentState().rewardIcons.size(), 10u);
}
