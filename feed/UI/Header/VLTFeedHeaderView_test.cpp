/*
 * Checks the default header's reward text and the header view classes. The text takes the reward's
 * whole part, cut toward zero and clamped to the 64-bit integer range, and groups it by the
 * locale. Translated parts never act as format strings. The class checks read each header class's
 * height through VLTViewClass, confirm that create() runs initialize() after construction, and lay
 * out the default and tracking-banner headers to check their subviews' frames.
 */
#include <velotra/feed/UI/Header/VLTFeedDefaultHeaderView.h>

#include <velotra/core/Lib/Component/MivoNativeBannerComponent.h>
#include <velotra/feed/UI/Header/VLTFeedATTHeaderView.h>
#include <velotra/feed/UI/VLTViewClass.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using namespace velotra;
using namespace velotra::platform;

// Both 1234.9 and -3.7 lose their fraction toward zero, and NaN reads as 0. 1e30 and infinity
// clamp to the largest 64-bit integer, and -1e30 to the smallest. The literal
// 9223372036854775807.0 is exactly 2^63 as a double, one past that range, so it clamps as well.
TEST(FeedDefaultHeaderViewTest, RewardTextIsTheWholeAmountGroupedByTheLocale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double reward;
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {0, "en_US", "Earn up to 0 points today"},
        {1234.9, "en_US", "Earn up to 1,234 points today"},
        {1234.9, "de_DE", "Earn up to 1.234 points today"},
        {-3.7, "en_US", "Earn up to -3 points today"},
        {nan, "en_US", "Earn up to 0 points today"},
        {1e30, "en_US", "Earn up to 9,223,372,036,854,775,807 points today"},
        {inf, "en_US", "Earn up to 9,223,372,036,854,775,807 points today"},
        {-1e30, "en_US", "Earn up to -9,223,372,036,854,775,808 points today"},
        {9223372036854775807.0, "en_US", "Earn up to 9,223,372,036,854,775,807 points today"},
    };
    for (const auto& c : cases) {
        // Streaming the reward names the failing case in the output.
        EXPECT_EQ(VLTFeedDefaultHeaderView::rewardText(c.reward, c.locale).string(), c.text) << c.reward;
    }

    // The amount's part is bold in the theme colour; the rest carries the kern.
    auto text = VLTFeedDefaultHeaderView::rewardText(1234, "en_US");
    // Attributes are read at the amount's first character. Position 0 lies inside "Earn", so it
    // stands for the surrounding text.
    auto amountAt = text.string().find("1,234");
    auto amount = text.attributesAt(amountAt);
    auto rest = text.attributesAt(0);
    EXPECT_EQ(std::get<bool>(amount.at(attribute::kFontBold)), true);
    EXPECT_EQ(amount.count(attribute::kKern), 0u);
    EXPECT_EQ(std::get<double>(rest.at(attribute::kKern)), 0.3);
    EXPECT_NE(std::get<Color>(amount.at(attribute::kForegroundColor)),
              std::get<Color>(rest.at(attribute::kForegroundColor)));
}

TEST(FeedDefaultHeaderViewTest, TranslatedTextsAreNeverReadAsFormats) {
    // A translation with stray conversions: only "%@" takes the amount, once.
    auto dir = velotra::testing::tempDirectory() / "header-texts";
    std::filesystem::create_directories(dir / "Strings");
    std::ofstream(dir / "Strings" / "en.json")
        << R"({"mv_feed_header_view_reward_text_part1": "%s%n %@ %d", "mv_feed_header_view_reward_text_part2": "%@%@ %x"})";
    ::setenv("VELOTRA_RESOURCE_DIR", dir.c_str(), 1);
    // Dropping the loaded tables after pointing the resource directory here makes the next lookup
    // read this file. The second drop, after the variable is removed, keeps the stray translation
    // out of later tests.
    velotra::testing::MivoResourceTestAccess::forgetTables();
    auto text = VLTFeedDefaultHeaderView::rewardText(5, "en_US").string();
    ::unsetenv("VELOTRA_RESOURCE_DIR");
    velotra::testing::MivoResourceTestAccess::forgetTables();
    EXPECT_EQ(text, "%s%n 5%@ %x %d");
}

namespace {
// A host's header: its own height and every reward it is given.
class HostHeader : public VLTFeedHeaderView {
public:
    using VLTFeedHeaderView::VLTFeedHeaderView;
    // This is static, so it hides the base's version rather than overriding it; VLTViewClass::of
    // reads it through T::desiredHeight() when the class is named.
    static double desiredHeight() { return 80; }
    void initialize() override { built = true; }
    void availableRewardDidUpdate(double reward) override { rewards.push_back(reward); }
    bool built = false;
    std::vector<double> rewards;
};
}  // namespace

TEST(FeedHeaderViewTest, ClassesCarryTheirHeightAndAreBuiltInTwoPhases) {
    auto host = VLTViewClass<VLTFeedHeaderView>::of<HostHeader>();
    EXPECT_EQ(host.desiredHeight(), 80);
    EXPECT_EQ(VLTViewClass<VLTFeedHeaderView>::of<VLTFeedHeaderView>().desiredHeight(), 0);
    EXPECT_EQ(VLTViewClass<VLTFeedHeaderView>::of<VLTFeedDefaultHeaderView>().desiredHeight(), 50);
    EXPECT_EQ(VLTViewClass<VLTFeedHeaderView>::of<VLTFeedATTHeaderView>().desiredHeight(), 64);
    // built is true only because the factory calls initialize() after the object exists, so the
    // override is reached.
    auto made = std::dynamic_pointer_cast<HostHeader>(host.create(Rect::make(0, 0, 375, 80)));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->built);

    auto header = VLTViewClass<VLTFeedHeaderView>::of<VLTFeedDefaultHeaderView>().create(Rect::make(0, 0, 375, 50));
    header->availableRewardDidUpdate(12);
    // Frames are read after layout. The 34-point label sits 8 points below the top of the 50-point
    // header, which leaves 8 points beneath it.
    header->layoutIfNeeded();
    auto label = std::static_pointer_cast<VLTFeedDefaultHeaderView>(header)->titleLabel();
    EXPECT_EQ(label->text(), "Earn up to 12 points today");
    EXPECT_EQ(label->frame(), Rect::make(0, 8, 375, 34));

    auto banner = std::static_pointer_cast<VLTFeedATTHeaderView>(
        VLTViewClass<VLTFeedHeaderView>::of<VLTFeedATTHeaderView>().create(Rect::make(0, 0, 375, 64)));
    banner->layoutIfNeeded();
    // The banner is inset 16 points on each side (375 - 2 × 16 = 343) and takes the header's full
    // height.
    EXPECT_EQ(banner->banner()->frame(), Rect::make(16, 0, 343, 64));
    ASSERT_NE(banner->banner()->icon(), nullptr);
    EXPECT_EQ(banner->banner()->icon()->name, "mv_feed_att_banner_icon");
}
