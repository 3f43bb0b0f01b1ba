#pragma once

// Not installed: how the points dialog's panel fits its window, apart from
// its views.

#include <velotra/platform/Foundation/Geometry.h>

namespace velotra {

/// The points dialog's panel in a window of any size. The panel is the
/// window's width less 20 on each side, centred vertically, and never taller
/// than the window less 20 above and below. From its top: the body (the
/// picture 24 below the top, the title 12 below it, the 72-point band of the
/// spinner and the icon grid 16 below that, the description 16 below the
/// band), then the close button, 48 high, 16 below the body and 16 above the
/// panel's bottom. Texts, picture and grid lie 20 inside the panel's sides.
///
/// The picture is the host's (or the default) at its own size, scaled down,
/// keeping its proportions, to the width inside the panel; it is never
/// enlarged. The body is as tall as its content when the panel fits the
/// window; otherwise it is cut to what the window leaves and scrolls, so the
/// close button stays inside the window whatever the window's height.
struct VLTBridgePointPanelFit {
    static constexpr double kWindowMargin = 20;
    static constexpr double kInnerMargin = 20;
    static constexpr double kImageTop = 24;
    static constexpr double kTitleGap = 12;
    static constexpr double kBandGap = 16;
    static constexpr double kBandHeight = 72;
    static constexpr double kButtonHeight = 48;
    /// Below the body: the gap, the close button, the panel's bottom margin.
    static constexpr double kBelowBody = kBandGap + kButtonHeight + kBandGap;

    /// The picture's size on screen.
    platform::Size picture;
    /// The body's height on screen (what it shows of its content).
    double bodyHeight = 0;
    /// The body's content height (more than bodyHeight when it scrolls).
    double bodyContentHeight = 0;

    /// The width of the texts, picture and grid for a window `windowWidth` wide.
    static double innerWidth(double windowWidth);

    /// The fit in a window of `window` size for a picture of `picture` size
    /// (its own; zero for none) and texts as tall as `titleHeight` and
    /// `descriptionHeight` at innerWidth. Negative or non-finite sizes count
    /// as 0.
    static VLTBridgePointPanelFit forWindow(platform::Size window, platform::Size picture, double titleHeight,
                                            double descriptionHeight);
};

}  // namespace velotra
