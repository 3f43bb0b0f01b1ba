/*
 * Lays out banners through a screen harness. The first test checks frames from the constraints,
 * the second checks that long texts stop before the icon. Frames are read only after `settle`.
 */
#include <velotra/core/Lib/Component/MivoNativeBannerComponent.h>

#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

using namespace velotra;
using namespace velotra::platform;

TEST(MivoNativeBannerComponentTest, TextBlockOnTheLeftIconOnTheRightBothCentred) {
    velotra::testing::ScreenHarness screen;
    auto banner = MivoNativeBannerComponent::create(Rect{0, 0, 375, 80});
    screen.root->view()->addSubview(banner);
    // A banner starts with no title and no icon until the caller sets them.
    EXPECT_FALSE(banner->title().has_value());  // no defaults
    EXPECT_EQ(banner->icon(), nullptr);

    auto icon = Image::filled(Color{1, 0, 0, 1}, Size{10, 10});
    banner->setTitle("Allow tracking");
    banner->setBody("Get more rewards");
    banner->setIcon(icon);
    EXPECT_EQ(banner->titleLabel()->text(), "Allow tracking");
    EXPECT_EQ(banner->descriptionLabel()->text(), "Get more rewards");
    EXPECT_EQ(banner->iconView()->image(), icon);
    EXPECT_EQ(banner->titleLabel()->font(), Font::boldSystem(12));
    EXPECT_EQ(banner->descriptionLabel()->textColor(), (Color{0.071, 0.565, 1.0, 1.0}));

    screen.settle();
    // In an 80-high banner the icon is centred at (80 - 48) / 2 = 16, and 375 - 16 - 48 = 311 from
    // the left.
    EXPECT_EQ(banner->iconView()->frame(), (Rect{375 - 16 - 48, 16, 48, 48}));
    Rect container = banner->textContainer()->frame();
    Rect title = banner->titleLabel()->frame();
    Rect body = banner->descriptionLabel()->frame();
    EXPECT_DOUBLE_EQ(container.minX(), 16);
    EXPECT_DOUBLE_EQ(container.maxX(), banner->iconView()->frame().minX());
    EXPECT_DOUBLE_EQ(container.midY(), 40);
    EXPECT_DOUBLE_EQ(title.minY(), 0);
    // The description starts 4 points below the title's bottom, and the container ends at the
    // description's bottom.
    EXPECT_DOUBLE_EQ(body.minY(), title.maxY() + 4);
    EXPECT_DOUBLE_EQ(body.maxY(), container.size.height);
    EXPECT_EQ(banner->titleLabel()->superview(), banner->textContainer());

    banner->setBackgroundColor(Color{1, 1, 1, 1}, 12);
    EXPECT_EQ(banner->backgroundColor(), (Color{1, 1, 1, 1}));
    // The two-argument setter sets both the colour and the layer's corner radius.
    EXPECT_DOUBLE_EQ(banner->layer()->cornerRadius, 12);
}

// Long texts end before the icon: both labels are bounded by the text
// container, whose right edge is the icon's left edge, and truncate.
TEST(MivoNativeBannerComponentTest, LongTextsEndBeforeTheIcon) {
    velotra::testing::ScreenHarness screen(Rect::make(0, 0, 320, 568));
    auto banner = MivoNativeBannerComponent::create(Rect{0, 0, 320, 80});
    screen.root->view()->addSubview(banner);
    banner->setTitle("Allow tracking so that the offers you see are picked for you");
    banner->setBody("Your choice can be changed at any time in the settings of this device");
    banner->setIcon(Image::filled(Color{1, 0, 0, 1}, Size{10, 10}));
    screen.settle();
    // In a 320-wide banner the icon starts at 320 - 16 - 48 = 256, so each label should end at
    // 248.
    const double iconLeft = banner->iconView()->frame().minX();
    for (const auto& label : {banner->titleLabel(), banner->descriptionLabel()}) {
        SCOPED_TRACE(*label->text());
        // The label's bounds are converted into the banner's coordinates, since the labels
        // themselves are positioned inside the container.
        const Rect inBanner = label->convertRectTo(label->bounds(), banner.get());
        EXPECT_DOUBLE_EQ(inBanner.minX(), 16);
        EXPECT_DOUBLE_EQ(inBanner.maxX(), iconLeft - 8);
        // The test expects single-line labels that truncate at the tail, so long texts shorten
        // rather than wrap.
        EXPECT_EQ(label->numberOfLines(), 1);
        EXPECT_EQ(label->lineBreakMode(), LineBreakMode::TruncatingTail);
    }
}
