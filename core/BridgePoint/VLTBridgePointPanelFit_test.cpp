/*
 * Checks forWindow's picture scaling, body height and content height over a table of window and
 * picture sizes, with a 24-high title and a 40-high description fixed for every case.
 */
#include <velotra/core/BridgePoint/VLTBridgePointPanelFit.h>

#include <gtest/gtest.h>

#include <limits>

using velotra::VLTBridgePointPanelFit;
using velotra::platform::Size;

TEST(VLTBridgePointPanelFitTest, PictureScalesDownToTheInnerWidthAndTheBodyToTheWindow) {
    // A NaN×-5 picture shows that non-finite and negative lengths count as no picture.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Size window, picture;
        Size shown;
        double body, content;
    };
    // Texts 24 and 40 high: the body's content is 204 + the picture's height.
    const Case cases[] = {
        {"tall window", {375, 812}, {240, 120}, {240, 120}, 324, 324},
        {"short window: the body is cut and scrolls", {568, 320}, {240, 120}, {240, 120}, 200, 324},
        {"wide picture", {375, 812}, {600, 300}, {295, 147.5}, 351.5, 351.5},
        {"small picture is not enlarged", {320, 568}, {80, 40}, {80, 40}, 244, 244},
        {"window too small for anything", {100, 50}, {240, 120}, {20, 10}, 0, 214},
        {"no picture", {375, 812}, {nan, -5}, {0, 0}, 204, 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the 100×50 case the inner width is 100-80 = 20, so the picture scales to 20×10, while
        // 50-40-80 is negative and the body height is floored at 0.
        const auto fit = VLTBridgePointPanelFit::forWindow(c.window, c.picture, 24, 40);
        EXPECT_EQ(fit.picture, c.shown);
        EXPECT_DOUBLE_EQ(fit.bodyHeight, c.body);
        EXPECT_DOUBLE_EQ(fit.bodyContentHeight, c.content);
    }
}
