#pragma once

// Not installed: how the portrait dialog's panel fits its window, apart from
// its views.

#include <velotra/platform/Foundation/Geometry.h>

namespace velotra {

/// The portrait dialog's panel in a window of any shape. From its top: the
/// header (the icon 16 below the top, 24 high), the ad holder 12 below it,
/// then the buttons' row, 40 high, 8 below the holder and 8 above the
/// panel's bottom. The holder is as wide as the panel and its height follows
/// its width: width x `holderAspect` + `holderExtra` (the media's proportions
/// and what the holder needs beside them).
///
/// The panel is the window's width less 24 on each side, and never so wide
/// that it would be taller than the window less 24 above and below: in a
/// wide, short window (a desktop window, a phone on its side) it is narrower
/// and centred, so its header, holder and buttons are always inside the
/// window. Negative or non-finite sizes count as 0.
struct VLTInterstitialPortraitPanelFit {
    static constexpr double kWindowMargin = 24;
    static constexpr double kHeaderInset = 16;
    static constexpr double kHeaderIconSize = 24;
    static constexpr double kHeaderGap = 12;
    static constexpr double kButtonGap = 8;
    static constexpr double kButtonHeight = 40;
    /// The panel above and below its holder.
    static constexpr double kAboveHolder = kHeaderInset + kHeaderIconSize + kHeaderGap;
    static constexpr double kBelowHolder = kButtonGap + kButtonHeight + kButtonGap;

    /// The panel's (and the holder's) width.
    double width = 0;
    double holderHeight = 0;
    /// The panel's height: kAboveHolder + holderHeight + kBelowHolder.
    double height = 0;

    static VLTInterstitialPortraitPanelFit forWindow(platform::Size window, double holderAspect,
                                                     double holderExtra = 0);
};

}  // namespace velotra
