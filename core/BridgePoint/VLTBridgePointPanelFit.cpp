/*
 * Computes the points panel's picture size and body heights from the window size, the picture size
 * and the text heights, using only the struct's margin constants; forWindow takes its width cap
 * from innerWidth.
 */
#include <velotra/core/BridgePoint/VLTBridgePointPanelFit.h>

#include <algorithm>
#include <cmath>

namespace velotra {

namespace {

// Negative, NaN or infinite lengths become 0, so a NaN×-5 picture ends up as 0×0.
double lengthOrZero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

}  // namespace

double VLTBridgePointPanelFit::innerWidth(double windowWidth) {
    return std::max(0.0, lengthOrZero(windowWidth) - 2 * kWindowMargin - 2 * kInnerMargin);
}

VLTBridgePointPanelFit VLTBridgePointPanelFit::forWindow(platform::Size window, platform::Size picture,
                                                         double titleHeight, double descriptionHeight) {
    VLTBridgePointPanelFit fit;
    const double width = innerWidth(window.width);
    const double pictureWidth = lengthOrZero(picture.width);
    const double pictureHeight = lengthOrZero(picture.height);
    // The picture only shrinks: 600 wide in a 375 window (inner width 375-40-40 = 295) scales by
    // 295/600 to 295×147.5, and narrower pictures keep a scale of 1.
    const double scale = pictureWidth > width ? width / pictureWidth : 1.0;
    fit.picture = platform::Size{pictureWidth * scale, pictureHeight * scale};

    fit.bodyContentHeight = kImageTop + fit.picture.height + kTitleGap + lengthOrZero(titleHeight) + kBandGap +
                            kBandHeight + kBandGap + lengthOrZero(descriptionHeight);
    const double tallestBody = lengthOrZero(window.height) - 2 * kWindowMargin - kBelowBody;
    // The body is capped at what the window leaves and never drops below 0. A 320-high window
    // leaves 320-40-80 = 200, so content of 324 is cut to 200 and scrolls.
    fit.bodyHeight = std::max(0.0, std::min(fit.bodyContentHeight, tallestBody));
    return fit;
}

}  // namespace velotra
