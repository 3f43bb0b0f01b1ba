/*
 * Sizes the portrait dialog's panel so it fits inside both the window's width and its height. The
 * holder's height is tied to the panel's width.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialPortraitPanelFit.h>

#include <algorithm>
#include <cmath>

namespace velotra {

namespace {

// Turns NaN, infinities and negatives into 0, so every later subtraction starts from a usable
// length.
double lengthOrZero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

}  // namespace

VLTInterstitialPortraitPanelFit VLTInterstitialPortraitPanelFit::forWindow(platform::Size window, double holderAspect,
                                                                           double holderExtra) {
    VLTInterstitialPortraitPanelFit fit;
    const double aspect = lengthOrZero(holderAspect);
    const double extra = lengthOrZero(holderExtra);
    double width = std::max(0.0, lengthOrZero(window.width) - 2 * kWindowMargin);
    const double room = lengthOrZero(window.height) - 2 * kWindowMargin - kAboveHolder - kBelowHolder - extra;
    // Without an aspect, the height cannot limit the width. Example: a 1280x720 window at 0.75
    // gives room 720-48-52-56=564, so the width is min(1232, 564/0.75=752)=752.
    if (aspect > 0) width = std::min(width, std::max(0.0, room / aspect));
    fit.width = width;
    fit.holderHeight = width * aspect + extra;
    fit.height = kAboveHolder + fit.holderHeight + kBelowHolder;
    return fit;
}

}  // namespace velotra
