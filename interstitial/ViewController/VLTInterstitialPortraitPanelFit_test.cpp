/*
 * Checks the portrait panel's fit against windows of many shapes, from a phone held upright to a
 * window with no usable size. Each case gives the expected width. The holder's height and the
 * panel's height are then checked as values derived from that width. Any panel wider than 0 is
 * also checked to leave 48 of the window's height free.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialPortraitPanelFit.h>

#include <gtest/gtest.h>

#include <limits>

using velotra::VLTInterstitialPortraitPanelFit;
using velotra::platform::Size;

TEST(VLTInterstitialPortraitPanelFitTest, ThePanelIsBoundedByTheWindowsWidthAndHeight) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Size window;
        double aspect, extra;
        double width;
    };
    // The panel is 108 taller than its holder; 48 of the window stays free
    // on each axis.
    const Case cases[] = {
        {"phone, portrait: the width bounds it", {375, 812}, 0.75, 0, 327},
        {"desktop window 1280x720", {1280, 720}, 0.75, 0, (720 - 48 - 108) / 0.75},
        {"phone on its side 812x375", {812, 375}, 0.75, 0, (375 - 48 - 108) / 0.75},
        {"what the holder needs beside its media", {812, 375}, 0.5, 100, (375 - 48 - 108 - 100) / 0.5},
        {"a window too short for anything", {400, 100}, 0.75, 0, 0},
        {"no proportions: the width alone", {1280, 720}, 0, 80, 1232},
        {"a window of no usable size", {nan, inf}, 0.75, 0, 0},
        {"a narrow window", {30, 812}, 0.75, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = VLTInterstitialPortraitPanelFit::forWindow(c.window, c.aspect, c.extra);
        EXPECT_DOUBLE_EQ(fit.width, c.width);
        EXPECT_DOUBLE_EQ(fit.holderHeight, c.width * c.aspect + c.extra);
        EXPECT_DOUBLE_EQ(fit.height, 108 + fit.holderHeight);
        // A panel of zero width is skipped here, because the fixed 108 above and below the holder
        // can be taller than a short window: 108 is more than 100-48.
        if (c.width > 0) {
            EXPECT_LE(fit.height, c.window.height - 48);
        }
    }
}
